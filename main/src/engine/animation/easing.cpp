/*
 * Maps a progress x through one of thirteen easing curves picked by kind, then ease clamps
 * whatever the curve gives into [0, 1]. The helpers build the symmetric in-out shapes, where each
 * half scales a power or an exponential of the doubled distance from its own end.
 */
#include "engine/animation/easing.h"

#include <cmath>

namespace ae {

namespace {

constexpr float k_pi = 3.1415927f;

float in_out_power(float x, float power) {
    // Below 0.5 the curve rises as a power of 2x, and above it the same shape is mirrored from 1;
    // with power 3 at x = 0.25 it gives 0.5 * 0.5^3 = 0.0625.
    return x < 0.5f ? 0.5f * std::pow(2.0f * x, power) : 1.0f - 0.5f * std::pow(2.0f - 2.0f * x, power);
}

float exponential_in_out(float x) {
    const float y = 2.0f * x - 1.0f;
    // At x = 0 the formula would give 0.5 * 2^-10, about 0.0005, so each end is pinned to its
    // exact value.
    if (x < 0.5f) return x == 0.0f ? 0.0f : 0.5f * std::exp2(10.0f * y);
    return y == 1.0f ? 1.0f : 0.5f * (1.0f - std::exp2(-10.0f * y)) + 0.5f;
}

// Kinds 3 and 10 keep their historical phase and offset: cases were tuned against these curves.
float curve(int32_t kind, float x) {
    switch (kind) {
        case 1: return 3.0f * x * x - 2.0f * x * x * x;
        // Unlike kind 1, it holds x outside [0, 1] at the ends.
        case 2: return x < 0.0f ? 0.0f : x >= 1.0f ? 1.0f : x * x * (3.0f - 2.0f * x);
        case 3: return (std::sin(k_pi * x - 0.15707964f) + 1.0f) * 0.5f;
        case 4: return x < 0.5f ? 2.0f * x * x : 1.0f - 2.0f * (1.0f - x) * (1.0f - x);
        case 5: return in_out_power(x, 3.0f);
        case 6: return in_out_power(x, 4.0f);
        case 7: return in_out_power(x, 5.0f);
        case 8: return 1.0f - std::sqrt(1.0f - x * x);
        case 9: return std::sqrt(1.0f - (x - 1.0f) * (x - 1.0f));
        case 10: {
            const float u = x - 1.0f;
            if (u < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - (2.0f * u) * (2.0f * u)));
            return 0.5f * std::sqrt(1.0f - (2.0f * u - 2.0f) * (2.0f * u - 2.0f)) + 0.5f;
        }
        // The same pinning keeps x = 0 at exactly 0, and kind 12 does the same for x = 1.
        case 11: return x == 0.0f ? 0.0f : std::exp2(10.0f * (x - 1.0f));
        case 12: return x == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * x);
        case 13: return exponential_in_out(x);
        default: return x;
    }
}

}  // namespace

float ease(int32_t kind, float x) {
    const float r = curve(kind, x);
    // NaN fails this test, so it reaches the next line.
    if (r < 0.0f) return 0.0f;
    // A square root of a negative gives NaN, which becomes 1; for example, kind 8 at x = 1.5 takes
    // sqrt(-1.25).
    return std::isnan(r) ? 1.0f : std::fmin(r, 1.0f);
}

}  // namespace ae
