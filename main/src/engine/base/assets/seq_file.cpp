#include "engine/base/assets/seq_file.h"

#include <fcntl.h>
#include <lz4.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "engine/log/log.h"

namespace ae::io {

namespace {

// LZ4 cannot expand one input byte into more than 255 output bytes, so a compressed frame larger
// than this many times the whole file can only come from a corrupt header.
constexpr uint64_t k_max_lz4_ratio = 255;

uint32_t read_u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t read_u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The whole file mapped read-only into `seq`; false when it cannot be opened or mapped, or holds
// less than a header.
bool map_file(const std::string& path, SeqFile& seq) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    void* mapped = MAP_FAILED;
    if (fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(k_seq_header_size)) {
        mapped = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    close(fd);  // the mapping keeps the file
    if (mapped == MAP_FAILED) return false;
    seq.bytes = static_cast<const char*>(mapped);
    seq.file_size = static_cast<uint64_t>(status.st_size);
    return true;
}

struct Closer {
    void operator()(SeqFile* handle) const { seq_file_close(handle); }
};

bool header_is_consistent(const std::string& path, SeqFile& seq) {
    const SeqHeader& h = seq.header;
    const uint64_t table_end = k_seq_header_size + uint64_t{h.frame_count} * sizeof(SeqFrameEntry);
    if (table_end > seq.file_size) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "seq file %s is too short for its %u frames\n", path.c_str(), h.frame_count);
        return false;
    }
    if (h.row_size <= 0 || h.height == 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "seq file %s has an empty frame size\n", path.c_str());
        return false;
    }
    seq.frame_size = static_cast<uint64_t>(h.row_size) * h.height;
    const uint64_t limit = h.compressed ? std::min<uint64_t>(seq.file_size * k_max_lz4_ratio, LZ4_MAX_INPUT_SIZE)
                                        : seq.file_size;
    if (seq.frame_size > limit) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "seq file %s claims frames larger than it can hold\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

SeqFile* seq_file_open(const std::string& path) {
    std::unique_ptr<SeqFile, Closer> seq(new SeqFile());
    if (!map_file(path, *seq)) return nullptr;
    const auto* raw = reinterpret_cast<const unsigned char*>(seq->bytes);
    SeqHeader& h = seq->header;
    h.magic = static_cast<int32_t>(read_u32(raw));
    if (h.magic != k_seq_magic) return nullptr;
    h.compressed = static_cast<int32_t>(read_u32(raw + 4));
    h.frame_count = read_u32(raw + 8);
    h.width = read_u16(raw + 12);
    h.height = read_u16(raw + 14);
    h.row_size = static_cast<int32_t>(read_u32(raw + 16));
    if (!header_is_consistent(path, *seq)) return nullptr;

    // header_is_consistent has checked that the table lies inside the file.
    const unsigned char* table = raw + k_seq_header_size;
    seq->table.resize(h.frame_count);
    for (uint32_t i = 0; i < h.frame_count; ++i) {
        seq->table[i] = {read_u32(&table[i * 8]), read_u32(&table[i * 8 + 4])};
    }
    return seq.release();
}

int seq_file_read_frame(SeqFile* seq, int index, void* output) {
    if (!seq || !seq->bytes || !output) return -1;
    if (index < 0 || static_cast<uint64_t>(index) >= seq->table.size()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "seq frame %d is outside the %zu frames\n", index, seq->table.size());
        return -1;
    }
    const SeqFrameEntry entry = seq->table[static_cast<size_t>(index)];
    if (uint64_t{entry.offset} + entry.length > seq->file_size) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "seq frame %d lies beyond the end of the file\n", index);
        return -1;
    }
    const bool compressed = seq->header.compressed != 0;
    // A raw frame is the decoded frame itself; no valid block is longer than LZ4's bound for the
    // frame size, so a longer one is refused before anything is read.
    const uint64_t max_length =
        compressed ? static_cast<uint64_t>(LZ4_compressBound(static_cast<int>(seq->frame_size))) : seq->frame_size;
    if ((!compressed && entry.length != seq->frame_size) || entry.length > max_length) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "seq frame %d has a stored length %u that does not fit its frame\n", index,
               entry.length);
        return -1;
    }
    const char* stored = seq->bytes + entry.offset;
    if (!compressed) {
        std::memcpy(output, stored, entry.length);
        return 1;
    }
    const int decoded = LZ4_decompress_safe(stored, static_cast<char*>(output), static_cast<int>(entry.length),
                                            static_cast<int>(seq->frame_size));
    if (decoded < 0) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "seq frame %d is not a valid LZ4 block\n", index);
    return decoded;
}

void seq_file_close(SeqFile* seq) {
    if (!seq) return;
    if (seq->bytes) munmap(const_cast<char*>(seq->bytes), static_cast<size_t>(seq->file_size));
    delete seq;
}

}  // namespace ae::io
