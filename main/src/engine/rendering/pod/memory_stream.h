// A read-only stream over bytes the caller keeps alive, so that a model can be read from memory
// (fuzzing, benchmarks, tests) through the same reader as from a file.
#pragma once

#include <cstdint>

#include "engine/rendering/pod/stream.h"

namespace pvr {

class MemoryStream final : public Stream {
public:
    MemoryStream(const uint8_t* data, size_t size);

    bool read(size_t element_size, size_t count, void* buffer, size_t& elements_read) override;
    bool write(size_t element_size, size_t count, const void* data, size_t& elements_written) override;
    bool seek(long offset, SeekOrigin origin) override;
    bool open() override;
    void close() override { _open = false; }
    bool is_open() const override { return _open; }
    uint64_t get_position() const override { return _open ? _position : 0; }
    uint64_t get_size() const override { return _open ? _size : 0; }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _position = 0;
    bool _open = false;
};

}  // namespace pvr
