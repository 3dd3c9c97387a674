// A CPU model of the merge pass on a small frame whose output has the size of its inputs, so each
// output pixel reads its own texel and its neighbours at exact texel centres (edges clamped).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/image-proc/effect_filter/independent_filter/img_quality/merge_filter.h"

namespace merge_reference {

struct Colour {
    double r = 0, g = 0, b = 0;
};

inline Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA, row 0 first

    Colour at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &pixels[(y * width + x) * 4];
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }
};

// The mask weights of the face-mask channels.
inline double smooth_mask(Colour k, double default_value) {
    if (k.r > 0.008 && k.r > default_value) return k.b > 0.008 ? 1.0 - k.b : k.r;
    return default_value;
}
inline double whiten_mask(Colour k, double default_value) {
    return (k.g > 0.008 && k.g > default_value) ? k.g : default_value;
}

inline Colour log_curve(Colour x, Colour skin, double whiten) {
    const double rel_r = 1.0 + std::min(skin.r - 0.62, 0.0);
    const double rel_g = 1.0 + std::min(skin.g - 0.47, 0.0);
    const double rel_b = 1.0 + std::min(skin.b - 0.43, 0.0);
    const double gray = (rel_r + rel_g + rel_b) / 3.0;
    const double q = 1.0 / (1.0 + std::exp(10.0 - 14.0 * gray));
    const double beta = whiten * 1.8 * q + 1.0;
    if (std::abs(beta - 1.0) <= 0.01) return x;
    auto curve = [beta](double v) { return std::log(v * (beta - 1.0) + 1.0) / std::log(beta); };
    return {curve(x.r), curve(x.g), curve(x.b)};
}

// The look-up the tests load: red turned over, green and blue kept.
inline Colour test_lut(Colour c) { return {1.0 - c.r, c.g, c.b}; }

// The gray curve the tests load, 256 x 1: a different curve in each channel (falling, rising,
// squared), so that a channel read from the wrong place or the wrong texture shows.
inline Colour test_gray_curve(double i) { return {1.0 - i / 255.0, i / 255.0, (i / 255.0) * (i / 255.0)}; }

// The skin look-up the tests load, a 16-level cube of 64 x 64: red and green swapped, blue turned
// over. Linear within each tile, so a linearly filtered read between texel centres is exact.
inline Colour test_skin_lut(Colour c) { return {c.g, c.r, 1.0 - c.b}; }

inline uint8_t to_byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

inline std::vector<uint8_t> test_gray_curve_bytes() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i) {
        const Colour c = test_gray_curve(i);
        bytes.insert(bytes.end(), {to_byte(c.r), to_byte(c.g), to_byte(c.b), 255});
    }
    return bytes;
}

inline std::vector<uint8_t> test_skin_lut_bytes() {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Colour c = test_skin_lut({(x % 16) / 15.0, (y % 16) / 15.0, ((y / 16) * 4 + x / 16) / 15.0});
            bytes.insert(bytes.end(), {to_byte(c.r), to_byte(c.g), to_byte(c.b), 255});
        }
    }
    return bytes;
}

// The gray curve as the pass reads it: channel by channel at x = the channel's value, filtered
// linearly between the texels of the stored bytes and clamped at the ends.
inline Colour gray_curve_read(Colour c) {
    auto read = [](double u, double (*channel)(const Colour&)) {
        const double at = std::clamp(u * 256.0 - 0.5, 0.0, 255.0);
        const int i = std::min(static_cast<int>(at), 254);
        const double lo = to_byte(channel(test_gray_curve(i))) / 255.0;
        const double hi = to_byte(channel(test_gray_curve(i + 1))) / 255.0;
        return lo + (hi - lo) * (at - i);
    };
    return {read(c.r, [](const Colour& g) { return g.r; }), read(c.g, [](const Colour& g) { return g.g; }),
            read(c.b, [](const Colour& g) { return g.b; })};
}

inline Colour clamped(Colour c) {
    return {std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0)};
}

// Whitening through the gray curve, the skin look-up twice and the look-up, with the test tables
// above and test_lut; `mask` is the whiten mask where the pass applies it, else 1.
inline Colour full_lookup_whiten(Colour c0, double whiten, double mask) {
    constexpr double kLevelBlack = 0.0258820, kLevelRangeInv = 1.02657, kLevelAlpha = 0.7;
    const Colour c = clamped({(c0.r - kLevelBlack) * kLevelRangeInv, (c0.g - kLevelBlack) * kLevelRangeInv,
                              (c0.b - kLevelBlack) * kLevelRangeInv});
    const Colour x = clamped(mix(c0, mix(c, gray_curve_read(c), 0.5), kLevelAlpha));
    const Colour twice = clamped(test_skin_lut(clamped(mix(test_skin_lut(x), c, kLevelAlpha))));
    const Colour looked_up = mix(c0, test_lut(twice), whiten);
    return mix(c0, looked_up, whiten * mask);
}

// The complex pass; `use_lut` as the pass decides it, with the look-ups holding the test tables.
inline Colour complex_pixel(const Image& s, const Image& m, const Image& v, const Image& k, int x, int y,
                            const MergeFilter::Settings& set, int use_lut) {
    const Colour sc = s.at(x, y), mc = m.at(x, y), vc = v.at(x, y), kc = k.at(x, y);
    const double p = std::clamp((std::min(sc.r, mc.r - 0.1) - 0.2) * 4.0, 0.0, 1.0);
    const double var = (vc.r + vc.g + vc.b) / 3.0;
    const double weight = (1.0 - var / (var + 0.1)) * p * set.smooth;
    const double ms = smooth_mask(kc, set.default_smooth_mask_value);
    const Colour blended = mix(sc, mc, set.use_face_mask_to_smooth == 1 ? weight * ms : weight);
    const double sum = 0.25 * blended.g +
                       0.125 * (s.at(x - 1, y).g + s.at(x + 1, y).g + s.at(x, y - 1).g + s.at(x, y + 1).g) +
                       0.0625 * (s.at(x - 1, y - 1).g + s.at(x + 1, y - 1).g + s.at(x - 1, y + 1).g +
                                 s.at(x + 1, y + 1).g);
    const double hp = blended.g - sum + 0.5;
    auto lift = [hp](double b) {
        const double c = 2.0 * hp + b - 1.0;
        return hp < 0.5 ? std::max(c, 0.0) : std::min(c, 1.0);
    };
    const Colour sharpened = mix(blended, {lift(blended.r), lift(blended.g), lift(blended.b)}, set.sharpness);
    if (set.whiten <= 0.05) return sharpened;
    const double mw = whiten_mask(kc, set.default_whiten_mask_value);
    const double mask = set.use_face_mask_to_whiten == 1 ? mw : 1.0;
    if (use_lut == 1 && set.disable_complex_whiten == 0) return full_lookup_whiten(sharpened, set.whiten, mask);
    if (use_lut == 1) return mix(sharpened, test_lut(sharpened), set.whiten * mask);
    const Colour curve = log_curve(sharpened, sc, set.whiten);
    return set.use_face_mask_to_whiten == 1 ? mix(sharpened, curve, mw) : curve;
}

// RGBA bytes of the light look-up of a 64-level cube in a 512 x 512 texture holding test_lut.
inline std::vector<uint8_t> test_lut_bytes() {
    std::vector<uint8_t> bytes(512 * 512 * 4);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const Colour in{(x % 64) / 63.0, (y % 64) / 63.0, ((y / 64) * 8 + x / 64) / 63.0};
            const Colour out = test_lut(in);
            uint8_t* p = &bytes[(y * 512 + x) * 4];
            p[0] = static_cast<uint8_t>(std::lround(out.r * 255));
            p[1] = static_cast<uint8_t>(std::lround(out.g * 255));
            p[2] = static_cast<uint8_t>(std::lround(out.b * 255));
            p[3] = 255;
        }
    }
    return bytes;
}

}  // namespace merge_reference
