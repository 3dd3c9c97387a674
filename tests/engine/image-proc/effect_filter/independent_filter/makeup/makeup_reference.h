// CPU versions of the colour formulas the makeup shaders share, for comparing drawn pixels.
#pragma once

#include <algorithm>
#include <cmath>

#include "makeup_fixture.h"

namespace ae::test {

using Rgb = std::array<float, 3>;

// Splits a colour into its three colour channels, dropping alpha.
inline Rgb rgb(const Colour& c) { return {c[0], c[1], c[2]}; }
inline Colour rgba(const Rgb& c, float a) { return {c[0], c[1], c[2], a}; }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline Rgb mix(const Rgb& a, const Rgb& b, float t) { return {mix(a[0], b[0], t), mix(a[1], b[1], t), mix(a[2], b[2], t)}; }
template <typename F>
Rgb each(const Rgb& a, const Rgb& b, F f) {
    return {f(a[0], b[0]), f(a[1], b[1]), f(a[2], b[2])};
}
inline Rgb scaled(const Rgb& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// Multiply: the base moves towards base times source by the source's alpha, so a base of 0.8 under
// a source of 0.5 at alpha 0.5 gives mix(0.8, 0.4, 0.5) = 0.6.
inline Rgb blend_multiply(const Rgb& b, const Colour& s) {
    return mix(b, each(b, rgb(s), [](float x, float y) { return x * y; }), s[3]);
}
// Lighten takes the per-channel max against the source already scaled by its alpha, then mixes
// that in by the same alpha.
inline Rgb blend_lighten(const Rgb& b, const Colour& s) {
    return mix(b, each(b, scaled(rgb(s), s[3]), [](float x, float y) { return std::max(x, y); }), s[3]);
}
inline Rgb blend_soft_light(const Rgb& b, const Colour& s) {
    return mix(b,
               each(b, rgb(s),
                    [](float x, float y) {
                        // The two branches meet at y = 0.5, where both give x.
                        return y < 0.5f ? 2 * x * y + x * x * (1 - 2 * y) : std::sqrt(x) * (2 * y - 1) + 2 * x * (1 - y);
                    }),
               s[3]);
}

}  // namespace ae::test
