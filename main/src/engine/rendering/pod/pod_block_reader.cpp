/*
 * Keeps a count of the bytes between the stream's position and its end. Each block length is
 * checked against that count before anything is read, and every read or skip subtracts what it
 * consumed. This keeps the count in step with the stream as blocks are taken one after another.
 */
#include "engine/rendering/pod/pod_block_reader.h"

#include <cstring>

#include "engine/log/log.h"

namespace pvr::assets {

PODBlockReader::PODBlockReader(Stream& stream) : _stream(stream) {
    const uint64_t size = stream.get_size();
    const uint64_t position = stream.get_position();
    // A stream at or past its end leaves 0, so every later length check fails.
    _left = size > position ? size - position : 0;
}

bool PODBlockReader::fits(uint32_t length) {
    if (length <= _left) return true;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD file truncated: a block of %u bytes where %llu remain\n", length,
           static_cast<unsigned long long>(_left));
    return false;
}

bool PODBlockReader::read_raw(void* buffer, size_t size) {
    size_t read = 0;
    // Reading one-byte elements makes a short read a byte count; an empty read makes no stream
    // call.
    if (size && !_stream.read(1, size, buffer, read)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD file could not be read\n");
        return false;
    }
    // Every caller checks the length against _left first, so this cannot go below zero.
    _left -= size;
    return true;
}

bool PODBlockReader::read_header(uint32_t& id, uint32_t& length) {
    if (_left < 8) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD file truncated: it ends before a block header\n");
        return false;
    }
    uint32_t header[2];
    if (!read_raw(header, sizeof(header))) return false;
    id = header[0];
    length = header[1];
    return true;
}

bool PODBlockReader::skip(uint32_t length) {
    if (!fits(length)) return false;
    // A zero-length tail needs no seek.
    if (length && !_stream.seek(static_cast<long>(length), Stream::from_current)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD file could not be read\n");
        return false;
    }
    _left -= length;
    return true;
}

bool PODBlockReader::read_value(uint32_t id, uint32_t length, void* value, uint32_t size) {
    if (!fits(length)) return false;
    if (length < size) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "POD block %u holds %u bytes, its value needs %u\n", id, length, size);
        return false;
    }
    // A 12-byte block holding a 4-byte value reads 4 bytes and skips the other 8.
    return read_raw(value, size) && skip(length - size);
}

template <class Word>
bool PODBlockReader::read_words(uint32_t length, std::vector<Word>& words) {
    static_assert(sizeof(Word) == 4, "model files hold 4-byte words");
    if (!fits(length)) return false;
    words.resize(length / 4);
    // A 10-byte block gives 2 words and skips its last 2 bytes.
    return read_raw(words.data(), words.size() * 4) && skip(length % 4);
}

template bool PODBlockReader::read_words(uint32_t, std::vector<uint32_t>&);
template bool PODBlockReader::read_words(uint32_t, std::vector<float>&);

bool PODBlockReader::read_bytes(uint32_t length, std::vector<uint8_t>& bytes, uint32_t element) {
    if (!fits(length)) return false;
    bytes.resize(length / element * element);
    return read_raw(bytes.data(), bytes.size()) && skip(length % element);
}

bool PODBlockReader::read_string(uint32_t length, HashedString& text) {
    std::vector<uint8_t> bytes;
    if (!read_bytes(length, bytes)) return false;
    // "ab\0c" becomes "ab"; text with no NUL is kept whole.
    const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    const size_t size = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes.data()) : bytes.size();
    text = HashedString(std::string_view(reinterpret_cast<const char*>(bytes.data()), size));
    return true;
}

}  // namespace pvr::assets
