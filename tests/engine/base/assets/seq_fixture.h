// Builds image-sequence containers in memory for the asset tests and benchmarks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ae::test {

struct SeqSpec {
    int magic = 800;
    bool compressed = false;
    uint16_t width = 4;
    uint16_t height = 3;
    int32_t row_size = 16;
    int frame_count = 3;
    bool reverse_on_disk = false;
    // When given, frame i is filled with colours[i] (RGBA) in place of the byte pattern.
    std::vector<std::array<uint8_t, 4>> colours;
};

// Frame i is row_size x height bytes, each byte (i * 37 + position) & 0xFF, or its colour.
std::vector<uint8_t> seq_frame_pixels(const SeqSpec& spec, int index);
std::string make_seq_file(const SeqSpec& spec);

}  // namespace ae::test
