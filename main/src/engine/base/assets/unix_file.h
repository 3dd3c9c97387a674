// A thin owner of one stdio file handle, closed when the object dies.
#pragma once

#include <cstdint>
#include <cstdio>

namespace ae {

class UnixFile {
public:
    UnixFile() = default;
    UnixFile(const char* path, const char* mode) { open(path, mode); }
    ~UnixFile() { close(); }
    UnixFile(const UnixFile&) = delete;
    UnixFile& operator=(const UnixFile&) = delete;

    bool is_open() const { return _file != nullptr; }
    // Closes any open file first.
    bool open(const char* path, const char* mode);
    // True when it closed a file.
    bool close();
    // True only when all items were read.
    bool read(void* buffer, size_t item_size, size_t item_count);
    bool write(const void* buffer, size_t item_size, size_t item_count);
    bool seek(long offset, int whence);
    // Leaves the position at the start.
    bool get_size(int64_t& size);

private:
    FILE* _file = nullptr;
};

}  // namespace ae
