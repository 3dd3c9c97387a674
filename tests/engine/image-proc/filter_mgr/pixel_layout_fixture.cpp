/*
 * CPU references for read-back tests. block_image makes an image whose colour changes only from
 * one 2 x 2 block to the next. expected_layout turns any RGBA image into the bytes a format should
 * deliver, either by reordering channels or by a colour conversion in which luma comes from each
 * pixel and chroma from each block's mean. expect_bytes_near compares a delivered buffer with that
 * reference within a tolerance.
 */
#include "pixel_layout_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace ae::test {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb pixel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    // Channels scaled to 0..1; alpha is dropped.
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

uint8_t level(double value) {
    const double scaled = std::round(value * 255.0);
    // Rounds to the nearest level and clamps to 0..255, so out-of-range sums saturate instead of
    // wrapping.
    return static_cast<uint8_t>(scaled < 0 ? 0 : scaled > 255 ? 255 : scaled);
}

// For white (1, 1, 1): 0.2568 + 0.5041 + 0.0980 + 0.0625 = 0.9214, which is level 235. chroma_u
// and chroma_v of white are both 0.5, which is level 128.
uint8_t luma(const Rgb& c) { return level(0.2568 * c.r + 0.5041 * c.g + 0.0980 * c.b + 0.0625); }
uint8_t chroma_u(const Rgb& c) { return level(-0.1482 * c.r - 0.2910 * c.g + 0.4392 * c.b + 0.5); }
uint8_t chroma_v(const Rgb& c) { return level(0.4392 * c.r - 0.3678 * c.g - 0.0714 * c.b + 0.5); }

// The mean of the 2 x 2 block whose top-left pixel is (x, y).
Rgb block_mean(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    Rgb sum{0, 0, 0};
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const Rgb c = pixel(rgba, width, x + dx, y + dy);
            // Each pixel adds a quarter, so the sum is the mean; the caller must keep x + 1 and y
            // + 1 inside the image.
            sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
        }
    }
    return sum;
}

}  // namespace

std::vector<uint8_t> block_image(int width, int height) {
    std::vector<uint8_t> image(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image[(static_cast<size_t>(y) * width + x) * 4];
            const int bx = x / 2;
            const int by = y / 2;
            // Colours depend only on the block, so all four pixels of a block are equal and the
            // chroma mean is that colour exactly.
            p[0] = static_cast<uint8_t>((bx * 37 + by * 11 + 20) % 256);
            p[1] = static_cast<uint8_t>((by * 53 + bx * 7 + 40) % 256);
            p[2] = static_cast<uint8_t>((bx * 19 + by * 29 + 200) % 256);
            // Alpha also varies from block to block, between 253 and 255.
            p[3] = static_cast<uint8_t>(255 - (bx + by) % 3);
        }
    }
    return image;
}

std::vector<uint8_t> expected_layout(const std::vector<uint8_t>& rgba, int width, int height, int format) {
    std::vector<uint8_t> out;
    if (format == 0) return rgba;
    if (format == 1 || format == 2 || format == 8) {
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // Formats 1 and 2 swap red and blue, while format 8 keeps the order; only format 1
            // keeps alpha, giving 4, 3 and 3 bytes a pixel.
            const bool swap = format != 8;
            out.push_back(rgba[i + (swap ? 2 : 0)]);
            out.push_back(rgba[i + 1]);
            out.push_back(rgba[i + (swap ? 0 : 2)]);
            if (format == 1) out.push_back(rgba[i + 3]);
        }
        return out;
    }
    // The full-size luma plane comes first, row by row.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) out.push_back(luma(pixel(rgba, width, x, y)));
    }
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
    // One chroma pair per 2 x 2 block, which is why width and height must be even; a 16 x 8 image
    // gives 32 U and 32 V after 128 Y bytes, 192 in all.
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) {
            const Rgb mean = block_mean(rgba, width, x, y);
            u.push_back(chroma_u(mean));
            v.push_back(chroma_v(mean));
        }
    }
    // Formats 3 and 4 interleave the pairs, U first for 3 and V first for 4.
    if (format == 3 || format == 4) {
        for (size_t i = 0; i < u.size(); ++i) {
            out.push_back(format == 3 ? u[i] : v[i]);
            out.push_back(format == 3 ? v[i] : u[i]);
        }
    } else {
        // Two whole planes, U then V for 5; any other format that reaches here, 6 included, gets V
        // then U.
        const std::vector<uint8_t>& first = format == 5 ? u : v;
        const std::vector<uint8_t>& second = format == 5 ? v : u;
        out.insert(out.end(), first.begin(), first.end());
        out.insert(out.end(), second.begin(), second.end());
    }
    return out;
}

void expect_bytes_near(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // Bytes are promoted to int before subtracting, so the difference is signed. The ASSERT
        // leaves only this helper, so the caller keeps running after a failure.
        ASSERT_LE(std::abs(got[i] - want[i]), tolerance) << "byte " << i << " of " << got.size();
    }
}

}  // namespace ae::test
