/*
 * Implements a Stream over a C stdio file. The constructor records the path and derives read and
 * write permission from the mode letters, and open() calls fopen. Read, write, seek and the
 * position queries then pass through to the FILE handle, answering false or 0 while no file is
 * open.
 */
#include "engine/rendering/pod/file_stream.h"

namespace pvr {

FileStream::FileStream(std::string path, std::string mode) : Stream(std::move(path)), _mode(std::move(mode)) {
    // Mode "rb" makes the stream readable only, while "r+" or "a+" makes it both readable and
    // writable.
    const auto has = [this](char c) { return _mode.find(c) != std::string::npos; };
    _readable = has('r') || has('+');
    _writable = has('w') || has('a') || has('+');
}

FileStream::~FileStream() { close(); }

bool FileStream::read(size_t element_size, size_t count, void* buffer, size_t& elements_read) {
    elements_read = 0;
    if (!_file || !_readable) return false;
    elements_read = std::fread(buffer, element_size, count, _file);
    // True only when every element arrived; elements_read still reports how many came in a short
    // read.
    return elements_read == count;
}

bool FileStream::write(size_t element_size, size_t count, const void* data, size_t& elements_written) {
    elements_written = 0;
    if (!_file || !_writable) return false;
    elements_written = std::fwrite(data, element_size, count, _file);
    return elements_written == count;
}

bool FileStream::seek(long offset, SeekOrigin origin) {
    // A closed stream accepts only a zero move, which changes nothing.
    if (!_file) return offset == 0;
    static constexpr int k_whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < from_start || origin > from_end) return false;
    return std::fseek(_file, offset, k_whence[origin]) == 0;
}

bool FileStream::open() {
    // Calling open() on an open stream rewinds it instead of opening the file again.
    if (_file) return seek(0, from_start);
    if (_path.empty() || _mode.empty()) return false;
    _file = std::fopen(_path.c_str(), _mode.c_str());
    return _file != nullptr;
}

void FileStream::close() {
    if (!_file) return;
    std::fclose(_file);
    _file = nullptr;
}

uint64_t FileStream::get_position() const {
    if (!_file) return 0;
    const long position = std::ftell(_file);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

uint64_t FileStream::get_size() const {
    if (!_file) return 0;
    const long here = std::ftell(_file);
    // Measures by seeking to the end and then back to the saved position, so the handle is left
    // where it was.
    if (here < 0 || std::fseek(_file, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(_file);
    std::fseek(_file, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

}  // namespace pvr
