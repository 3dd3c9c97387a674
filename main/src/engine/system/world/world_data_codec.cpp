#include "engine/system/world/world_data_codec.h"

#include <capnp/compat/json.h>
#include <capnp/message.h>
#include <capnp/serialize-packed.h>
#include <kj/io.h>

#include <cmath>
#include <exception>
#include <memory>
#include <set>
#include <vector>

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

// Enum values the schema does not name (a newer writer's, or damage) are kept in a message, and the
// library writes them to JSON as numbers but reads only names. This handler reads numbers too, so
// every world that is saved as JSON loads again.
class EnumHandler final : public capnp::JsonCodec::Handler<capnp::DynamicEnum> {
public:
    explicit EnumHandler(capnp::EnumSchema schema) : _schema(schema) {}
    capnp::EnumSchema schema() const { return _schema; }

    void encode(const capnp::JsonCodec&, capnp::DynamicEnum input, capnp::JsonValue::Builder output) const override {
        KJ_IF_MAYBE (enumerant, input.getEnumerant()) {
            output.setString(enumerant->getProto().getName());
        } else {
            output.setNumber(input.getRaw());
        }
    }

    capnp::DynamicEnum decode(const capnp::JsonCodec&, capnp::JsonValue::Reader input) const override {
        if (input.isNumber()) {
            const double value = input.getNumber();
            KJ_REQUIRE(value >= 0 && value <= 65535 && value == std::floor(value), "Expected enum value", value);
            return capnp::DynamicEnum(_schema, static_cast<uint16_t>(value));
        }
        KJ_REQUIRE(input.isString(), "Expected enum value");
        return capnp::DynamicEnum(_schema.getEnumerantByName(input.getString()));
    }

private:
    capnp::EnumSchema _schema;
};

void collect_enums(capnp::StructSchema record, std::vector<capnp::EnumSchema>& enums, std::set<uint64_t>& seen) {
    if (!seen.insert(record.getProto().getId()).second) return;
    for (auto field : record.getFields()) {
        capnp::Type type = field.getType();
        while (type.isList()) type = type.asList().getElementType();
        if (type.isStruct()) collect_enums(type.asStruct(), enums, seen);
        if (type.isEnum() && seen.insert(type.asEnum().getProto().getId()).second) enums.push_back(type.asEnum());
    }
}

// Reads every field the value holds through its schema, as the world's readers and the JSON writer
// will: a pointer of another kind than its field, or text without its terminator, throws here, while
// the packed stream is read, instead of later in the middle of building or saving a world.
void read_through(capnp::DynamicValue::Reader value) {
    if (value.getType() == capnp::DynamicValue::LIST) {
        for (auto element : value.as<capnp::DynamicList>()) read_through(element);
    } else if (value.getType() == capnp::DynamicValue::STRUCT) {
        auto record = value.as<capnp::DynamicStruct>();
        KJ_IF_MAYBE (member, record.which()) {
            read_through(record.get(*member));
        }
        for (auto field : record.getSchema().getNonUnionFields()) {
            if (record.has(field)) read_through(record.get(field));
        }
    }
}

// A codec for world records with a handler for every enum type they hold; the handlers live as
// long as the process, so codecs may be made anywhere.
void configure(capnp::JsonCodec& codec) {
    static const std::vector<std::unique_ptr<EnumHandler>> handlers = [] {
        std::vector<capnp::EnumSchema> enums;
        std::set<uint64_t> seen;
        collect_enums(capnp::Schema::from<cproto::ARWorldData>(), enums, seen);
        std::vector<std::unique_ptr<EnumHandler>> made;
        for (capnp::EnumSchema schema : enums) made.push_back(std::make_unique<EnumHandler>(schema));
        return made;
    }();
    for (const auto& handler : handlers) {
        codec.addTypeHandler(handler->schema(), *handler);
    }
}

}  // namespace

std::unique_ptr<capnp::MallocMessageBuilder> decode_world_json(const std::string& text) {
    auto message = make_record_message();
    const bool decoded = run_guarded("world JSON decoding", [&] {
        capnp::JsonCodec codec;
        configure(codec);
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
        configure(codec);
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
        read_through(capnp::toDynamic(message->getRoot<cproto::ARWorldData>().asReader()));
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
