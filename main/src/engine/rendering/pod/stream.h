// The byte source a model reader reads from: a file, or bytes already in memory (tests, benchmarks,
// the fuzzer). Reads report how many whole elements arrived, so a short file shows as a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pvr {

class Stream {
public:
    enum SeekOrigin : int { from_start = 0, from_current = 1, from_end = 2 };

    explicit Stream(std::string path) : _path(std::move(path)) {}
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reads `count` elements of `element_size` bytes; false unless all of them arrived.
    virtual bool read(size_t element_size, size_t count, void* buffer, size_t& elements_read) = 0;
    virtual bool write(size_t element_size, size_t count, const void* data, size_t& elements_written) = 0;
    virtual bool seek(long offset, SeekOrigin origin) = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    virtual uint64_t get_position() const = 0;
    virtual uint64_t get_size() const = 0;

    const std::string& get_path() const { return _path; }
    bool is_readable() const { return _readable; }
    bool is_writable() const { return _writable; }

protected:
    std::string _path;
    bool _readable = false;
    bool _writable = false;
};

}  // namespace pvr
