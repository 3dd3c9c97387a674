// One open image-sequence container, kept open between frames so that a frame animation reads
// frame after frame without reopening it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/assets/seq_file.h"

namespace ae::io {

class SeqStream {
public:
    // Opens the container; is_open() tells whether that worked.
    explicit SeqStream(const std::string& path);
    ~SeqStream();
    SeqStream(const SeqStream&) = delete;
    SeqStream& operator=(const SeqStream&) = delete;

    bool is_open() const { return _handle != nullptr; }
    const std::string& get_path() const { return _path; }
    uint32_t get_frame_count() const;
    int get_width() const;
    int get_height() const;
    // row size x height: the bytes of one decoded frame.
    uint64_t get_frame_size() const;
    // `output` holds at least get_frame_size() bytes; a result above 0 means the frame was read.
    int read_frame(int index, void* output);

private:
    SeqFile* _handle;
    std::string _path;
};

}  // namespace ae::io
