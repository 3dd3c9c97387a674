// A byte buffer that knows whether it owns its memory; world data is read into and written from
// one.
#pragma once

#include <cstdint>

namespace ae {

class DataBuffer {
public:
    DataBuffer() = default;
    ~DataBuffer();
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;

    // Frees owned data; a size above 0 allocates that many bytes (contents undefined, owned),
    // 0 leaves no data.
    void reset(uint32_t size);
    // Frees owned data, then owns a copy of the bytes.
    void assign(const void* bytes, uint32_t size);

    uint8_t* data() const { return _data; }
    uint32_t size() const { return _size; }
    bool owned() const { return _owned; }

private:
    void _free();

    uint8_t* _data = nullptr;
    uint32_t _size = 0;
    bool _owned = false;
};

}  // namespace ae
