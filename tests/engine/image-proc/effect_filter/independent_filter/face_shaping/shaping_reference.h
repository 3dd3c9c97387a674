// The warp shaders' formulas on the CPU, in double precision, for the steps the tests compare
// against what the GPU draws: eye scale, face thin and chin height, in the default and the
// low-precision variant. Slots and coordinates are texture coordinates, as the shaders take them.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace ae::test {

struct ShapingPoint {
    double x = 0.0, y = 0.0;
};
inline ShapingPoint operator+(ShapingPoint a, ShapingPoint b) { return {a.x + b.x, a.y + b.y}; }
inline ShapingPoint operator-(ShapingPoint a, ShapingPoint b) { return {a.x - b.x, a.y - b.y}; }
inline ShapingPoint operator*(ShapingPoint a, double k) { return {a.x * k, a.y * k}; }
inline double length(ShapingPoint a) { return std::hypot(a.x, a.y); }
inline ShapingPoint mid(ShapingPoint a, ShapingPoint b) { return (a + b) * 0.5; }

// The input for one face: the slot pairs, the screen aspect used by scaled distances, and the
// three sliders, where a chin_height of 0.5 is neutral.
struct ShapingInput {
    std::vector<float> slots;  // 39 (x, y) pairs of one face
    double aspect = 1.0;       // screen width / height
    double eye_scale = 0.0, face_thin = 0.0, chin_height = 0.5;
    // The face thin custom values, as the filter's defaults.
    double thin_lr = 0.96, thin_c = 0.9, thin_lrc = 0.95, thin_lrcu = 0.9, thin_c_radius = 1.5,
           thin_c_close_radius = 1.2, thin_c_up_radius = 1.2, thin_lr_radius = 1.0;
    bool low_precision = false;
};

class ShapingReference {
public:
    explicit ShapingReference(const ShapingInput& in) : _in(in) {}

    // Mirrors the nose guard on slot 3: the default variant counts a nose at exactly 0.03 or 0.97
    // as inside, while the low-precision variant's strict comparisons leave it out. The steps then
    // run in a fixed order on the running point: eye scale and face thin only when above 0.001,
    // chin height whenever it is not exactly 0.5.
    ShapingPoint shape(ShapingPoint t) const {
        const ShapingPoint nose = slot(3);
        const bool inside = _in.low_precision
                                ? nose.x > 0.03 && nose.x < 0.97 && nose.y > 0.03 && nose.y < 0.97
                                : !(nose.x < 0.03 || nose.x > 0.97 || nose.y < 0.03 || nose.y > 0.97);
        if (!inside) return t;
        if (_in.eye_scale > 0.001) t = eye_scale(t);
        if (_in.face_thin > 0.001) t = face_thin(t);
        if (_in.chin_height != 0.5) t = chin_height(t);
        return t;
    }

private:
    ShapingPoint slot(int j) const { return {_in.slots[2 * j], _in.slots[2 * j + 1]}; }
    // Multiplies x by the aspect so that distances are measured in screen proportions; with the
    // default aspect of 1 this and unscaled change nothing.
    ShapingPoint scaled(ShapingPoint p) const { return {p.x * _in.aspect, p.y}; }
    ShapingPoint unscaled(ShapingPoint p) const { return {p.x / _in.aspect, p.y}; }
    static ShapingPoint blend(ShapingPoint t0, ShapingPoint q, double k) { return t0 + (q - t0) * k; }

    // Returns the displacement from o toward t, capped at length r, fading linearly to zero at
    // distance r from o; it is zero when t equals o or r is not positive. Example: o at the
    // origin, t at (0.1, 0), r = 0.2 and p at 0.1 from o give (0.1, 0) × 0.5 = (0.05, 0).
    static ShapingPoint stretch(ShapingPoint p, ShapingPoint o, ShapingPoint t, double r) {
        ShapingPoint d = t - o;
        const double l = length(d);
        if (l <= 0.0 || r <= 0.0) return {};
        d = d * (std::min(l, r) / l);
        return d * std::clamp(1.0 - length(p - o) / r, 0.0, 1.0);
    }
    // The target is p moved toward centre to `ratio` of its distance from it, so 0.9 leaves it at
    // 90% of that distance; callers subtract the result from the coordinate.
    static ShapingPoint toward(ShapingPoint at, ShapingPoint p, ShapingPoint centre, double ratio, double r) {
        return stretch(at, p, centre + (p - centre) * ratio, r);
    }

    // For each eye, the foci lie on the line between the two eye slots: e = w·√3/2, so rate = (1 −
    // √3/2)/2 ≈ 0.067 of the width inward from each slot. A coordinate whose summed distance to
    // the foci is under 1.8·w is pulled toward the eye's midpoint by a smoothstep factor. Both
    // eyes act on the same q, and the result is blended in by eye_scale × 0.45.
    ShapingPoint eye_scale(ShapingPoint t) const {
        ShapingPoint q = t;
        const int eyes[2][2] = {{22, 23}, {25, 24}};
        for (const auto& eye : eyes) {
            const ShapingPoint a = scaled(slot(eye[0])), b = scaled(slot(eye[1]));
            const double w = length(b - a), e = std::sqrt(w * w - w * w / 4.0);
            const double rate = w > 0.0 ? (w - e) / w * 0.5 : 0.0;
            const ShapingPoint f1 = a + (b - a) * rate, f2 = b - (b - a) * rate;
            const double s = length(scaled(t) - f1) + length(scaled(t) - f2), limit = 1.8 * w;
            if (s < limit) {
                const double x = std::clamp(s / limit, 0.0, 1.0), smooth = x * x * (3.0 - 2.0 * x);
                const ShapingPoint c = mid(slot(eye[0]), slot(eye[1]));
                q = c + (q - c) * smooth;
            }
        }
        return blend(t, q, _in.eye_scale * 0.45);
    }

    // Applies seven pulls in turn, each on the running q: slots 0 and 2 toward the nose, the chin
    // toward the nose, and slots 8 to 11 toward a point 70% of the way from nose to chin. The base
    // radius is the slot 4 - 5 distance in the default variant, and 0.35 of the slot 0 - 2 span in
    // the low-precision variant, which also ignores thin_lr_radius.
    ShapingPoint face_thin(ShapingPoint t) const {
        const ShapingPoint nose = slot(3), chin = slot(1), o = nose + (chin - nose) * 0.7;
        const double r0 = _in.low_precision ? length(slot(2) - slot(0)) * 0.35
                                            : length(scaled(slot(4)) - scaled(slot(5)));
        const double cheek_radius = _in.low_precision ? r0 : r0 * _in.thin_lr_radius;
        ShapingPoint q = t;
        q = q - toward(q, slot(0), nose, _in.thin_lr, cheek_radius);
        q = q - toward(q, slot(2), nose, _in.thin_lr, cheek_radius);
        q = q - toward(q, chin, nose, _in.thin_c, r0 * _in.thin_c_radius);
        q = q - toward(q, slot(8), o, _in.thin_lrc, r0 * _in.thin_c_close_radius);
        q = q - toward(q, slot(9), o, _in.thin_lrc, r0 * _in.thin_c_close_radius);
        q = q - toward(q, slot(10), o, _in.thin_lrcu, r0 * _in.thin_c_up_radius);
        q = q - toward(q, slot(11), o, _in.thin_lrcu, r0 * _in.thin_c_up_radius);
        return blend(t, q, _in.face_thin * (_in.low_precision ? 0.7 : 0.6));
    }

    // The default variant measures all three pulls at the unmoved p and sums them; the
    // low-precision variant uses a single pull toward slot 31. The weight (1 − 2·chin_height) is
    // signed: a chin_height of 0.2 gives 0.6 × 0.3 = 0.18 in the default variant and 0.6 × 0.7 =
    // 0.42 in low precision.
    ShapingPoint chin_height(ShapingPoint t) const {
        const ShapingPoint p = scaled(t), chin = scaled(slot(1));
        ShapingPoint q = p;
        if (_in.low_precision) {
            const ShapingPoint mouth = scaled(slot(31));
            q = q - toward(q, chin, mouth, 0.9, length(chin - mouth) * 1.4);
            return blend(t, unscaled(q), (1.0 - 2.0 * _in.chin_height) * 0.7);
        }
        const ShapingPoint nose = scaled(slot(32));
        const double r = length(chin - nose) * 0.6;
        q = q - toward(p, chin, nose, 0.95, r);
        q = q - toward(p, scaled(slot(37)), nose, 0.9, r);
        q = q - toward(p, scaled(slot(38)), nose, 0.9, r);
        return blend(t, unscaled(q), (1.0 - 2.0 * _in.chin_height) * 0.3);
    }

    ShapingInput _in;
};

}  // namespace ae::test
