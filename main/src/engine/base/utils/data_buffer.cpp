/*
 * _free runs before each reallocation and at destruction, deleting only owned storage and merely
 * forgetting borrowed memory, so reset and assign never delete what they do not own.
 */
#include "engine/base/utils/data_buffer.h"

#include <cstring>

namespace ae {

DataBuffer::~DataBuffer() { _free(); }

void DataBuffer::_free() {
    if (_owned) delete[] _data;
    _data = nullptr;
    _owned = false;
}

void DataBuffer::reset(uint32_t size) {
    _free();
    _size = size;
    if (size > 0) {
        _data = new uint8_t[size];
        _owned = true;
    }
}

void DataBuffer::assign(const void* bytes, uint32_t size) {
    reset(size);
    if (size > 0) std::memcpy(_data, bytes, size);
}

}  // namespace ae
