/*
 * Serves reads from a caller-owned byte range through a cursor; open() resets the cursor to 0, and
 * writes always fail.
 */
#include "engine/rendering/pod/memory_stream.h"

#include <cstring>

namespace pvr {

MemoryStream::MemoryStream(const uint8_t* data, size_t size) : Stream("memory"), _data(data), _size(size) {
    _readable = true;
}

bool MemoryStream::read(size_t element_size, size_t count, void* buffer, size_t& elements_read) {
    elements_read = 0;
    // A closed stream or a zero element size reads nothing, and succeeds only when the stream is
    // open and no elements were asked for.
    if (!_open || element_size == 0) return _open && count == 0;
    const size_t available = (_size - _position) / element_size;
    // Clamped to the whole elements left: 10 bytes left with 4-byte elements gives at most 2.
    elements_read = count < available ? count : available;
    if (elements_read) std::memcpy(buffer, _data + _position, elements_read * element_size);
    _position += elements_read * element_size;
    return elements_read == count;
}

bool MemoryStream::write(size_t, size_t, const void*, size_t& elements_written) {
    elements_written = 0;
    return false;
}

bool MemoryStream::seek(long offset, SeekOrigin origin) {
    if (!_open) return offset == 0;
    const size_t base = origin == from_start ? 0 : origin == from_current ? _position : _size;
    // Sizes held in memory stay far below 2^63, so the sum cannot overflow.
    const int64_t target = static_cast<int64_t>(base) + offset;
    // A target before 0 or past the end is refused and the cursor stays put; the end itself is
    // allowed.
    if (target < 0 || static_cast<uint64_t>(target) > _size) return false;
    _position = static_cast<size_t>(target);
    return true;
}

bool MemoryStream::open() {
    // A null pointer with a non-zero size cannot be read, so open() refuses it.
    if (!_open && !_data && _size) return false;
    _open = true;
    _position = 0;
    return true;
}

}  // namespace pvr
