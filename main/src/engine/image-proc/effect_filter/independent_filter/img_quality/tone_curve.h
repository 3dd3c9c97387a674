// Tone curves: a few control points per curve, a natural cubic spline through them sampled at the
// 256 input levels, and the texture row that chains a channel curve into the composite curve.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ae {

// A control point, both coordinates in 0..1.
struct CurvePoint {
    float x;
    float y;
};

using CurvePoints = std::vector<CurvePoint>;

// The curve's output level (0..255) at each input level 0..255: the spline through the points
// (sorted by x; a repeated x keeps its first point), held flat before the first and after the
// last point. Empty when fewer than two distinct x remain, as no curve is defined then.
std::vector<double> sample_tone_curve(CurvePoints points);

// The control points that byte arrays of (x, y) pairs in levels 0..255 describe.
CurvePoints curve_points_from_levels(const float* values, size_t pair_count);

// The first four curves of a curve file (composite, red, green, blue): big-endian 16-bit
// version, curve count, then per curve a point count and that many (output, input) pairs in
// levels. False, with `curves` untouched, when the data holds fewer than four complete curves.
bool parse_curve_file(const uint8_t* data, size_t size, std::array<CurvePoints, 4>& curves);

// RGBA texel i = (composite(red(i)), composite(green(i)), composite(blue(i)), 255); every level
// list must hold 256 entries.
void fill_curve_texels(const std::vector<double>& composite, const std::vector<double>& red,
                       const std::vector<double>& green, const std::vector<double>& blue,
                       std::array<uint8_t, 1024>& texels);

}  // namespace ae
