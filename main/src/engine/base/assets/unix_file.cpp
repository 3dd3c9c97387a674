#include "engine/base/assets/unix_file.h"

#include "engine/log/log.h"

namespace ae {

bool UnixFile::open(const char* path, const char* mode) {
    close();
    _file = path && mode ? std::fopen(path, mode) : nullptr;
    return _file != nullptr;
}

bool UnixFile::close() {
    if (!_file) return false;
    std::fclose(_file);
    _file = nullptr;
    return true;
}

// A short read is a failure even when the stream reports neither an error nor the end of the
// file: callers size their buffers from the file and must not use half-filled ones.
bool UnixFile::read(void* buffer, size_t item_size, size_t item_count) {
    if (!_file) return false;
    if (std::fread(buffer, item_size, item_count, _file) != item_count) return false;
    print_log(LEVEL_INFO, MODULE_DEFAULT, "UnixFile::read succeeds");
    return true;
}

bool UnixFile::write(const void* buffer, size_t item_size, size_t item_count) {
    if (!_file) return false;
    return std::fwrite(buffer, item_size, item_count, _file) == item_count;
}

bool UnixFile::seek(long offset, int whence) { return _file && std::fseek(_file, offset, whence) == 0; }

bool UnixFile::get_size(int64_t& size) {
    if (!seek(0, SEEK_END)) return false;
    const long end = std::ftell(_file);
    if (end < 0 || !seek(0, SEEK_SET)) return false;
    size = end;
    return true;
}

}  // namespace ae
