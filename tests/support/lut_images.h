// Colour tables for the lookup tests, written by the tests themselves, and a CPU reference of the
// tiled lookup the shaders do (GL_LINEAR sampling, clamped at the edges).
#pragma once

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ae::test {

struct LutImage {
    int width = 0;
    int height = 0;
    int dimension = 0;
    std::vector<uint8_t> pixels;  // RGBA, row 0 first
};

// A square table of `width` x `width` pixels with d = width^(2/3) levels: tile k (row-major) is
// blue level k, x in a tile red and y green. `inverted` stores 255 minus every channel.
inline LutImage make_lut(int width, bool inverted = false) {
    LutImage lut;
    lut.width = lut.height = width;
    lut.dimension = static_cast<int>(std::lround(width / std::cbrt(static_cast<double>(width))));
    const int d = lut.dimension;
    const int cols = width / d;
    auto level = [d](int i) { return static_cast<uint8_t>(std::lround(i * 255.0 / (d - 1))); };
    lut.pixels.reserve(static_cast<size_t>(width) * width * 4);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t rgb[3] = {level(x % d), level(y % d), level((y / d) * cols + x / d)};
            for (uint8_t channel : rgb) lut.pixels.push_back(inverted ? static_cast<uint8_t>(255 - channel) : channel);
            lut.pixels.push_back(255);
        }
    }
    return lut;
}

// A table whose every entry is one colour, so a frame drawn through it shows which table was used.
inline LutImage constant_lut(int width, uint8_t r, uint8_t g, uint8_t b) {
    LutImage lut = make_lut(width);
    for (size_t i = 0; i < lut.pixels.size(); i += 4) {
        lut.pixels[i] = r;
        lut.pixels[i + 1] = g;
        lut.pixels[i + 2] = b;
    }
    return lut;
}

using Pixel = std::array<int, 4>;

inline void expect_near(const Pixel& actual, const Pixel& expected, int tolerance = 2) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

inline bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    return lodepng_encode32_file(path.c_str(), rgba.data(), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height)) == 0;
}

inline bool write_png(const std::string& path, const LutImage& lut) {
    return write_png(path, lut.width, lut.height, lut.pixels);
}

// The table sampled with GL_LINEAR at texture coordinate (u, v); channels 0..1.
inline std::array<double, 3> sample_linear(const LutImage& lut, double u, double v) {
    const double fx = u * lut.width - 0.5;
    const double fy = v * lut.height - 0.5;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const double ax = fx - x0;
    const double ay = fy - y0;
    auto texel = [&](int x, int y, int c) {
        x = std::clamp(x, 0, lut.width - 1);
        y = std::clamp(y, 0, lut.height - 1);
        return lut.pixels[(static_cast<size_t>(y) * lut.width + x) * 4 + c] / 255.0;
    };
    std::array<double, 3> out{};
    for (int c = 0; c < 3; ++c) {
        const double top = texel(x0, y0, c) * (1 - ax) + texel(x0 + 1, y0, c) * ax;
        const double bottom = texel(x0, y0 + 1, c) * (1 - ax) + texel(x0 + 1, y0 + 1, c) * ax;
        out[c] = top * (1 - ay) + bottom * ay;
    }
    return out;
}

// What the lookup makes of `rgba` at `intensity`: the two tiles around the blue level mixed, then
// mixed with the input; alpha 255.
inline std::array<int, 4> lut_reference(const LutImage& lut, const std::array<int, 4>& rgba, double intensity) {
    const double d = lut.dimension;
    const double cols = lut.width / d;
    const double n = (lut.height / d) * cols - 1;
    const double r = rgba[0] / 255.0, g = rgba[1] / 255.0, b = rgba[2] / 255.0 * n;
    auto cell = [&](double k) {
        const double y = std::floor(k / cols);
        const double x = k - y * cols;
        return sample_linear(lut, (x * d + 0.5 + r * n) / lut.width, (y * d + 0.5 + g * n) / lut.height);
    };
    const std::array<double, 3> t1 = cell(std::floor(b));
    const std::array<double, 3> t2 = cell(std::ceil(b));
    const double f = b - std::floor(b);
    std::array<int, 4> out{0, 0, 0, 255};
    for (int c = 0; c < 3; ++c) {
        const double table = t1[c] * (1 - f) + t2[c] * f;
        const double mixed = (rgba[c] / 255.0) * (1 - intensity) + table * intensity;
        out[c] = static_cast<int>(std::lround(mixed * 255));
    }
    return out;
}

}  // namespace ae::test
