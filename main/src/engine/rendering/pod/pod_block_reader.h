// Reads the blocks of a model file from a stream, never past its end: every length is held against
// the bytes left before anything is allocated or read, so a small file cannot ask for gigabytes, and
// a block's unused tail is skipped so that the next header is read where it starts. Each failure
// logs one line here; callers only pass the failure on.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/rendering/pod/hashed_string.h"
#include "engine/rendering/pod/stream.h"

namespace pvr::assets {

class PODBlockReader {
public:
    // The smallest record block: its header and its end marker.
    static constexpr uint64_t k_min_record_bytes = 16;
    static constexpr uint32_t k_end_bit = 0x80000000u;

    explicit PODBlockReader(Stream& stream);

    uint64_t bytes_left() const { return _left; }

    bool read_header(uint32_t& id, uint32_t& length);
    bool skip(uint32_t length);
    // A value of `size` bytes at the start of a block of `length` bytes; the rest is skipped.
    bool read_value(uint32_t id, uint32_t length, void* value, uint32_t size);
    // length / 4 words (floats as their bit pattern).
    template <class Word>
    bool read_words(uint32_t length, std::vector<Word>& words);
    // The block's whole content; `element` bytes at a time, a shorter tail skipped.
    bool read_bytes(uint32_t length, std::vector<uint8_t>& bytes, uint32_t element = 1);
    // The text before the first NUL.
    bool read_string(uint32_t length, HashedString& text);

private:
    bool fits(uint32_t length);
    bool read_raw(void* buffer, size_t size);

    Stream& _stream;
    uint64_t _left;
};

extern template bool PODBlockReader::read_words(uint32_t, std::vector<uint32_t>&);
extern template bool PODBlockReader::read_words(uint32_t, std::vector<float>&);

}  // namespace pvr::assets
