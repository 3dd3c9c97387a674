/*
 * Builds a chain of cubic Bezier segments stored flat, with neighbouring segments sharing their
 * anchor, and evaluates points, derivatives, rough lengths and corner angles on it. The
 * constructor seeds one segment from the first two points and grows the chain through
 * append_anchor. Each append re-places the controls around the previous and the new anchor, then
 * the path's two outer controls, so the controls come from the neighbouring anchors rather than
 * from input.
 */
#include "engine/warpper/bezier_path.h"

#include <algorithm>
#include <cmath>

namespace ae {

ARVec3 normalize_or_zero(const ARVec3& v) {
    const float length = v.length();
    // The negated test also catches a not-a-number length, which fails every comparison.
    if (!(length > 0.0f) || !std::isfinite(length)) return ARVec3();
    return v * (1.0f / length);
}

namespace {

float clamp_unit(float t) { return t < 0.0f ? 0.0f : std::min(t, 1.0f); }

}  // namespace

ARVec3 cubic_bezier_point(const ARVec3& p0, const ARVec3& p1, const ARVec3& p2, const ARVec3& p3, float t) {
    t = clamp_unit(t);
    const float s = 1.0f - t;
    // These are the Bernstein weights: at t = 0.5 they are 0.125, 0.375, 0.375, 0.125.
    return p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t);
}

ARVec3 cubic_bezier_derivative(const ARVec3& p0, const ARVec3& p1, const ARVec3& p2, const ARVec3& p3, float t) {
    t = clamp_unit(t);
    const float s = 1.0f - t;
    return (p1 - p0) * (3.0f * s * s) + (p2 - p1) * (6.0f * s * t) + (p3 - p2) * (3.0f * t * t);
}

float estimate_bezier_length(const ARVec3& p0, const ARVec3& p1, const ARVec3& p2, const ARVec3& p3) {
    const float polygon = (p0 - p1).length() + (p1 - p2).length() + (p2 - p3).length();
    // Example: for four points 1 unit apart on a line, the chord is 3 and the polygon is 3, so the
    // estimate is 4.5.
    return (p0 - p3).length() + polygon / 2.0f;
}

float cos_at_point(const ARVec3& a, const ARVec3& b, const ARVec3& c) {
    // The clamp stops rounding just past ±1 from turning the acos in angle_at_point into
    // not-a-number.
    return std::clamp((a - b).normalize().dot((c - b).normalize()), -1.0f, 1.0f);
}

float angle_at_point(const ARVec3& a, const ARVec3& b, const ARVec3& c) { return std::acos(cos_at_point(a, b, c)); }

BezierPath::BezierPath(const std::vector<ARVec3>& points, bool closed) {
    if (points.size() < 2) return;
    _points = {points[0], ARVec3(), ARVec3(), points[1]};
    for (size_t i = 2; i < points.size(); ++i) append_anchor(points[i]);
    if (points.size() == 2) auto_set_start_end_controls();
    _closed = closed;
}

void BezierPath::append_anchor(const ARVec3& anchor) {
    const size_t m = _points.size();
    // c1 mirrors the last control through the last anchor, and c2 lies halfway to the new anchor.
    // Both are provisional: the two auto placements below overwrite them, as the controls at m and
    // m + 1.
    const ARVec3 c1 = _points[m - 1] * 2.0f - _points[m - 2];
    const ARVec3 c2 = (anchor + c1) * 0.5f;
    _points.insert(_points.end(), {c1, c2, anchor});
    auto_set_anchor_controls(int(m - 1));
    auto_set_anchor_controls(int(m + 2));
    auto_set_start_end_controls();
}

// A zero direction (equal neighbours, or a path that turns straight back) puts both controls on
// the anchor instead of making them not-a-number.
void BezierPath::auto_set_anchor_controls(int a) {
    const int n = int(_points.size());
    ARVec3 dir;
    float d0 = 0.0f;
    float d1 = 0.0f;
    if (a >= 3) {
        const ARVec3 v = _points[a - 3] - _points[a];
        dir = dir + normalize_or_zero(v);
        d0 = v.length();
    }
    if (a + 3 < n) {
        const ARVec3 v = _points[a + 3] - _points[a];
        dir = dir - normalize_or_zero(v);
        d1 = -v.length();
    }
    dir = normalize_or_zero(dir);
    // Example: for anchors at x = 0, 10, 20 and a = 3, the direction is (-1, 0, 0), d0 = 10 and d1
    // = -10, so the controls land at x = 7 and x = 13.
    if (a - 1 >= 0) _points[a - 1] = _points[a] + dir * d0 * _auto_control_length;
    if (a + 1 < n) _points[a + 1] = _points[a] + dir * d1 * _auto_control_length;
}

void BezierPath::auto_set_start_end_controls() {
    const size_t n = _points.size();
    if (n < 4) return;
    // (n + 2) / 3 counts anchors. n = 4 is a single segment, which gets controls a quarter of the
    // way along; n = 7 gives 3 anchors.
    if ((n + 2) / 3 == 2) {
        _points[1] = _points[0] + (_points[3] - _points[0]) * 0.25f;
        _points[2] = _points[3] + (_points[0] - _points[3]) * 0.25f;
        return;
    }
    _points[1] = (_points[0] + _points[2]) * 0.5f;
    _points[n - 2] = (_points[n - 1] + _points[n - 3]) * 0.5f;
}

std::array<ARVec3, 4> BezierPath::segment_points(int i) const {
    i = std::clamp(i, 0, segment_count() - 1);
    const size_t n = _points.size();
    const size_t first = size_t(i) * 3;
    return {_points[first], _points[first + 1], _points[first + 2], _points[(first + 3) % n]};
}

}  // namespace ae
