/*
 * Builds .seq containers in memory, little-endian throughout. The 20-byte header holds five 32-bit
 * fields: magic, compressed flag, frame count, width | height << 16, and row size. Next comes one
 * 8-byte table entry per frame (offset, length), then the frame data in disk order. A frame's
 * bytes come from seq_frame_pixels and are LZ4-compressed when spec.compressed is set.
 */
#include "seq_fixture.h"

#include <lz4.h>

namespace ae::test {

namespace {

// Overwrites four bytes of a string already sized to hold them; it never grows `out`.
void put_u32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

std::vector<uint8_t> seq_frame_pixels(const SeqSpec& spec, int index) {
    // A frame is row_size * height bytes: 16 * 3 = 48 by default. When colours are given, byte p
    // takes component p % 4 of colours[index], so colours needs an entry for each frame index.
    std::vector<uint8_t> pixels(static_cast<size_t>(spec.row_size) * spec.height);
    for (size_t p = 0; p < pixels.size(); ++p) {
        pixels[p] = spec.colours.empty() ? static_cast<uint8_t>((index * 37 + p) & 0xFF)
                                         : spec.colours[static_cast<size_t>(index)][p % 4];
    }
    return pixels;
}

std::string make_seq_file(const SeqSpec& spec) {
    std::string out(20 + 8 * static_cast<size_t>(spec.frame_count), '\0');
    put_u32(out, 0, static_cast<uint32_t>(spec.magic));
    put_u32(out, 4, spec.compressed ? 1 : 0);
    put_u32(out, 8, static_cast<uint32_t>(spec.frame_count));
    put_u32(out, 12, spec.width | static_cast<uint32_t>(spec.height) << 16);
    put_u32(out, 16, static_cast<uint32_t>(spec.row_size));
    for (int n = 0; n < spec.frame_count; ++n) {
        // n is the position on disk and i the frame index. The table entry is written at i, so it
        // stays in index order while the data is reversed.
        const int i = spec.reverse_on_disk ? spec.frame_count - 1 - n : n;
        const std::vector<uint8_t> pixels = seq_frame_pixels(spec, i);
        std::string stored(reinterpret_cast<const char*>(pixels.data()), pixels.size());
        if (spec.compressed) {
            // The buffer is sized with LZ4_compressBound so compression cannot run out of room,
            // then trimmed to the size actually produced.
            std::string block(static_cast<size_t>(LZ4_compressBound(static_cast<int>(pixels.size()))), '\0');
            const int size = LZ4_compress_default(stored.data(), block.data(), static_cast<int>(stored.size()),
                                                  static_cast<int>(block.size()));
            stored = block.substr(0, static_cast<size_t>(size));
        }
        // The offset is out.size() before the append, which is where `stored` lands. With the
        // defaults, raw frames start at 44, 92 and 140, and the file is 188 bytes.
        put_u32(out, 20 + 8 * static_cast<size_t>(i), static_cast<uint32_t>(out.size()));
        put_u32(out, 24 + 8 * static_cast<size_t>(i), static_cast<uint32_t>(stored.size()));
        out += stored;
    }
    return out;
}

}  // namespace ae::test
