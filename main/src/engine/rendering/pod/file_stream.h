// A stream over a file through C stdio, opened with an fopen mode ("rb").
#pragma once

#include <cstdio>
#include <string>

#include "engine/rendering/pod/stream.h"

namespace pvr {

class FileStream final : public Stream {
public:
    // Does not open the file: open() does.
    FileStream(std::string path, std::string mode);
    ~FileStream() override;

    bool read(size_t element_size, size_t count, void* buffer, size_t& elements_read) override;
    bool write(size_t element_size, size_t count, const void* data, size_t& elements_written) override;
    bool seek(long offset, SeekOrigin origin) override;
    bool open() override;
    void close() override;
    bool is_open() const override { return _file != nullptr; }
    uint64_t get_position() const override;
    uint64_t get_size() const override;

private:
    std::string _mode;
    FILE* _file = nullptr;
};

}  // namespace pvr
