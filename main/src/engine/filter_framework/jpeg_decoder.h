// JPEG decoding of outside files (case images, tables, masks) through libjpeg-turbo, whose reader
// is hardened against hostile streams; the image decoder sends every JPEG here.
#pragma once

#include <cstddef>

namespace ae {

// Whether the bytes open as a JPEG stream (the start-of-image marker).
bool is_jpeg(const unsigned char* data, size_t size);

// Size and stored channel count (1 grey, 3 colour) from the header; false for a stream that is
// not a JPEG this decoder reads.
bool jpeg_info(const unsigned char* data, size_t size, int* width, int* height, int* channels);

// Pixels of `channels_wanted` 8-bit channels (1 to 4; 0: as stored), rows top first, in memory
// from std::malloc; null, with one log line, for a stream that is broken, too large or of a
// colour space other than grey, YCbCr or RGB.
unsigned char* decode_jpeg(const unsigned char* data, size_t size, int* width, int* height, int* channels,
                           int channels_wanted);

}  // namespace ae
