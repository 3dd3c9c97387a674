#include "engine/system/world/world_data_codec.h"

#include <capnp/compat/json.h>
#include <capnp/message.h>
#include <capnp/serialize-packed.h>
#include <kj/io.h>

#include <exception>

#include "engine/log/log.h"
#include "engine/system/world/record_message.h"
#include "engine/system/world/schema/arworld_data.cpb.h"

namespace ae {

namespace {

constexpr size_t k_packed_first_capacity_bytes = 4096;

// Runs `work`, turning anything the library throws into a logged failure.
template <class Work>
bool run_guarded(const char* what, Work&& work) {
    try {
        work();
        return true;
    } catch (const kj::Exception& e) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "%s failed: %s\n", what, e.getDescription().cStr());
    } catch (const std::exception& e) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "%s failed: %s\n", what, e.what());
    }
    return false;
}

}  // namespace

std::unique_ptr<capnp::MallocMessageBuilder> decode_world_json(const std::string& text) {
    auto message = make_record_message();
    const bool decoded = run_guarded("world JSON decoding", [&] {
        capnp::JsonCodec codec;
        codec.decode(kj::ArrayPtr<const char>(text.data(), text.size()),
                     message->initRoot<cproto::ARWorldData>());
    });
    if (!decoded) message.reset();
    return message;
}

bool encode_world_json(capnp::MessageBuilder& message, std::string& out) {
    std::string text;
    const bool encoded = run_guarded("world JSON encoding", [&] {
        capnp::JsonCodec codec;
        codec.setPrettyPrint(true);
        kj::String json = codec.encode(message.getRoot<cproto::ARWorldData>().asReader());
        text.assign(json.cStr(), json.size());
    });
    if (encoded) out = std::move(text);
    return encoded;
}

std::unique_ptr<capnp::MallocMessageBuilder> read_packed_world(const uint8_t* data, size_t size) {
    if (!data && size > 0) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "packed world reading failed: no data\n");
        return nullptr;
    }
    auto message = make_record_message();
    const bool read = run_guarded("packed world reading", [&] {
        kj::ArrayInputStream input(kj::ArrayPtr<const kj::byte>(data, size));
        capnp::ReaderOptions options;
        options.traversalLimitInWords = k_world_traversal_limit_words;
        options.nestingLimit = k_world_nesting_limit;
        capnp::PackedMessageReader reader(input, options);
        message->setRoot(reader.getRoot<cproto::ARWorldData>());
    });
    if (!read) message.reset();
    return message;
}

bool write_packed_world(capnp::MessageBuilder& message, std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes;
    const bool written = run_guarded("packed world writing", [&] {
        kj::VectorOutputStream output(k_packed_first_capacity_bytes);
        capnp::writePackedMessage(output, message);
        kj::ArrayPtr<kj::byte> packed = output.getArray();
        bytes.assign(packed.begin(), packed.end());
    });
    if (written) out = std::move(bytes);
    return written;
}

}  // namespace ae
