// The byte layouts a read-back delivers, computed on the CPU from an RGBA image (row 0 first),
// and an image that makes chroma subsampling unambiguous.
#pragma once

#include <cstdint>
#include <vector>

namespace ae::test {

// width x height pixels, one colour per 2 x 2 block, every block different and asymmetric.
std::vector<uint8_t> block_image(int width, int height);

// The delivered bytes for pixel format `format` (0 RGBA, 1 BGRA, 2 BGR, 8 RGB, 3 NV12, 4 NV21,
// 5 I420, 6 YV12); width and height even. YUV values are rounded to the nearest level.
std::vector<uint8_t> expected_layout(const std::vector<uint8_t>& rgba, int width, int height, int format);

// True for the formats whose bytes come out of a colour conversion and may differ by rounding.
inline bool is_yuv_format(int format) { return format >= 3 && format <= 6; }

// Fails the current test at the first byte further than `tolerance` from the reference.
void expect_bytes_near(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int tolerance);

}  // namespace ae::test
