// Feeds arbitrary bytes to the world loader, the first byte choosing the form (even: JSON text,
// odd: packed message) and the rest the data. Every world that loads is saved as JSON and as a
// packed message; each save must load again, and saving again must repeat it.
#include <capnp/message.h>
#include <capnp/serialize-packed.h>
#include <capnp/serialize.h>
#include <kj/io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/utils/data_buffer.h"
#include "engine/system/world/ar_world.h"
#include "engine/system/world/schema/arworld_data.cpb.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/world_data_codec.h"

namespace {

// Every component of a loaded world holds a record message of 1024 words (8 KiB) of its own, so a
// few bytes of packed data can ask for gigabytes far inside the readers' traversal limit: a list of
// empty elements takes no room in the message yet is charged a word an element when read. Inputs
// whose decoded message takes more than this many words to walk (elements charged so) are
// skipped: at least a word a component, that is at most some 16,000 components, about 128 MiB.
constexpr uint64_t k_max_traversal_words = 16384;

// Whether walking the decoded message stays within the bound above. Packed data is measured as it
// is read, so an input far over the bound costs no more than the bound; only a failure of the
// bound itself skips it, any other the load has to refuse. JSON text cannot amplify (every element
// is text of its own), so it is decoded first.
bool within_bound(const ae::DataBuffer& bytes, bool json) {
    capnp::ReaderOptions options;
    options.traversalLimitInWords = k_max_traversal_words;
    options.nestingLimit = ae::k_world_nesting_limit;
    capnp::MallocMessageBuilder copy;
    try {
        if (json) {
            auto message = ae::decode_world_json(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (!message) return true;
            kj::Array<capnp::word> flat = capnp::messageToFlatArray(*message);
            capnp::FlatArrayMessageReader reader(flat, options);
            copy.setRoot(reader.getRoot<ae::cproto::ARWorldData>());
        } else {
            kj::ArrayInputStream input(kj::ArrayPtr<const kj::byte>(bytes.data(), bytes.size()));
            capnp::PackedMessageReader reader(input, options);
            copy.setRoot(reader.getRoot<ae::cproto::ARWorldData>());
        }
        return true;
    } catch (const kj::Exception& e) {
        // The library's words for a message over the limit, by segment table or by walking.
        const std::string description = e.getDescription().cStr();
        return description.find("too large") == std::string::npos &&
               description.find("traversal limit") == std::string::npos;
    }
}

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
    if (!within_bound(bytes, json)) return 0;

    ae::ARWorld world;
    if (!world.load(bytes, json)) return 0;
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
