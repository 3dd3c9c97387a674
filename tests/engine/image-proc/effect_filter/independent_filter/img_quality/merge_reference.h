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

// The complex pass; `use_lut` as the pass decides it, with the light look-up holding test_lut.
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
