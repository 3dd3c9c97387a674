// Feeds arbitrary bytes to the world loader, the first byte choosing the form (even: JSON text,
// odd: packed message) and the rest the data. Every world that loads is saved as JSON and as a
// packed message; each save must load again, and saving again must repeat it. No load is skipped
// for its size: a few bytes of packed data may ask for many components, and the loader's own
// bounds must hold the memory of the load down (the test's memory limits stop the run otherwise).
// The round trips of a world whose message is larger than k_round_trip_words are left out: the
// loader's bounds let such worlds through, and the JSON library spends minutes encoding and
// decoding tens of megabytes under the sanitizers, which would stall the run on one input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <capnp/serialize-packed.h>

#include "engine/base/utils/data_buffer.h"
#include "engine/system/world/ar_world.h"
#include "engine/system/world/standalone_world_host.h"

namespace {

constexpr size_t k_round_trip_words = size_t(1) << 17;

[[noreturn]] void fail(const char* what, bool json) {
    std::fprintf(stderr, "world_load_fuzz: %s (%s)\n", what, json ? "JSON" : "packed");
    std::abort();
}

std::string save(const ae::ARWorld& world, bool json) {
    ae::DataBuffer out;
    if (!world.save(out, json)) fail("a loaded world did not save", json);
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

// Loads a save into a new world and saves that again.
std::string reload_and_save(const std::string& saved, bool json) {
    ae::DataBuffer bytes;
    bytes.assign(saved.data(), static_cast<uint32_t>(saved.size()));
    ae::ARWorld world;
    if (!world.load(bytes, json)) fail("a saved world did not load", json);
    return save(world, json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Components need the engine's factories; nothing else of an engine is needed here.
    static ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    if (size == 0) return 0;
    const bool json = data[0] % 2 == 0;
    ae::DataBuffer bytes;
    bytes.assign(data + 1, static_cast<uint32_t>(size - 1));

    ae::ARWorld world;
    if (!world.load(bytes, json)) return 0;
    const std::string packed = save(world, false);
    const auto* packed_bytes = reinterpret_cast<const capnp::byte*>(packed.data());
    if (capnp::computeUnpackedSizeInWords(kj::arrayPtr(packed_bytes, packed.size())) > k_round_trip_words) return 0;
    for (bool as_json : {true, false}) {
        const std::string first = save(world, as_json);
        const std::string second = reload_and_save(first, as_json);
        // The library's JSON reader takes the hex letters of a backslash-u escape for wrong digits,
        // so a text holding a control character the writer escapes so (0x0b, 0x0e, 0x0f, 0x1a to
        // 0x1f) comes back as another one, once: the escapes it then holds have no letters. From
        // the second JSON save on, and from the first packed one, saves repeat byte for byte.
        const std::string& expected = as_json ? second : first;
        const std::string again = as_json ? reload_and_save(second, true) : second;
        if (again != expected) fail("a reloaded world saved differently", as_json);
    }
    return 0;
}
