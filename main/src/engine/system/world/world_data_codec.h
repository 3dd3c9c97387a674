// The two byte encodings in which world records leave and enter the process: JSON text and packed
// Cap'n Proto. The library reports malformed input by throwing; every function here catches that,
// logs it and reports failure instead, so callers never see an exception and never get a half-read
// message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace capnp {
class MessageBuilder;
class MallocMessageBuilder;
}  // namespace capnp

namespace ae {

// Readers refuse packed messages whose traversal exceeds this many words (64 MiB) or whose
// pointers nest deeper than the nesting limit: bounds on what a hostile file can make us walk.
constexpr uint64_t k_world_traversal_limit_words = 0x800000;
constexpr int k_world_nesting_limit = 64;

// A new message whose root is the world the JSON text describes, or null (with a log line) when
// the text is not a world.
std::unique_ptr<capnp::MallocMessageBuilder> decode_world_json(const std::string& text);

// The world at the message's root as pretty-printed JSON into `out`; false (with a log line, `out`
// untouched) when it cannot be written.
bool encode_world_json(capnp::MessageBuilder& message, std::string& out);

// A new message holding a copy of the world in the packed stream, or null (with a log line) when
// the stream is truncated, malformed, beyond the reader limits or not shaped as a world record (a
// pointer of another kind than its field, text without its terminator). The whole record is walked
// here, so nothing read later from the result can fail.
std::unique_ptr<capnp::MallocMessageBuilder> read_packed_world(const uint8_t* data, size_t size);

// The message as a packed stream into `out`; false (with a log line, `out` untouched) on failure.
bool write_packed_world(capnp::MessageBuilder& message, std::vector<uint8_t>& out);

}  // namespace ae
