// The image-sequence container: a 20-byte little-endian header (magic 800, compressed flag, frame
// count, frame width and height as 16-bit values, row size in bytes), a table of {offset, length}
// per frame, and the frames, each raw (exactly row size x height bytes) or one LZ4 block that
// decodes to at most that many bytes. Frames may lie anywhere after the table, in any order.
//
// The reader trusts nothing in the file: header fields, table entries and block contents are
// checked against the file's size and the buffers before anything is read or written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ae::io {

constexpr int32_t k_seq_magic = 800;
constexpr size_t k_seq_header_size = 20;

struct SeqHeader {
    int32_t magic = 0;
    int32_t compressed = 0;
    uint32_t frame_count = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t row_size = 0;
};

struct SeqFrameEntry {
    uint32_t offset;
    uint32_t length;
};

// The file is mapped read-only while it is open: a frame is decoded straight from the mapping,
// with no read into a buffer of its own first. The file must not be truncated while it is open.
struct SeqFile {
    SeqHeader header;
    std::vector<SeqFrameEntry> table;
    const char* bytes = nullptr;  // the mapped file, file_size bytes
    uint64_t frame_size = 0;
    uint64_t file_size = 0;
};

// Null when the file is missing, not a container (silently) or inconsistent (with a log line).
SeqFile* seq_file_open(const std::string& path);
// `output` holds at least frame_size bytes. Returns 1 for a raw frame read whole, the decoded
// byte count for a compressed one, and 0 or a negative value when the frame cannot be read.
int seq_file_read_frame(SeqFile* handle, int index, void* output);
// Null is allowed.
void seq_file_close(SeqFile* handle);

}  // namespace ae::io
