// A smooth path through script-given points, for ribbons such as roads and trails: one cubic
// segment between each two neighbouring points, its control points placed from the neighbouring
// anchors so that the path turns smoothly through every inner point. Plain single-precision
// arithmetic without engine state.
#pragma once

#include <array>
#include <vector>

#include "engine/base/math/ar_vec3.h"

namespace ae {

// The unit vector along `v`; the zero vector for a zero (or not finite) length, where the plain
// normalisation would give not-a-number.
ARVec3 normalize_or_zero(const ARVec3& v);

// Points and first derivatives of a cubic segment; t is clamped to [0, 1].
ARVec3 cubic_bezier_point(const ARVec3& p0, const ARVec3& p1, const ARVec3& p2, const ARVec3& p3, float t);
ARVec3 cubic_bezier_derivative(const ARVec3& p0, const ARVec3& p1, const ARVec3& p2, const ARVec3& p3, float t);
// The chord plus half the control polygon: cheap, and never below the segment's true length.
float estimate_bezier_length(const ARVec3& p0, const ARVec3& p1, const ARVec3& p2, const ARVec3& p3);
// Radians at b between the directions towards a and towards c, and their cosine, clamped to
// [-1, 1]; not-a-number when b equals a or c.
float angle_at_point(const ARVec3& a, const ARVec3& b, const ARVec3& c);
float cos_at_point(const ARVec3& a, const ARVec3& b, const ARVec3& c);

class BezierPath {
public:
    // Anchor, control, control, anchor, ...: anchor j at index 3j. Fewer than two points give an
    // empty path. `closed` is recorded only: the path always runs open from the first point to the
    // last, with no closing segment.
    BezierPath(const std::vector<ARVec3>& points, bool closed);

    // One more segment, ending in `anchor`.
    void append_anchor(const ARVec3& anchor);
    // Puts the two controls of the anchor at point index `anchor` on one line through it, pointing
    // away from each other, at 0.3 of the distance to the neighbouring anchors.
    void auto_set_anchor_controls(int anchor);
    void auto_set_start_end_controls();

    int segment_count() const { return int(_points.size() / 3); }
    // The four points of segment i, i clamped into the path. Only on a path with a segment.
    std::array<ARVec3, 4> segment_points(int i) const;

    const std::vector<ARVec3>& get_points() const { return _points; }
    bool is_closed() const { return _closed; }
    // 0: three-dimensional; any other value: planar.
    int get_space() const { return _space; }
    void set_space(int space) { _space = space; }

private:
    std::vector<ARVec3> _points;
    bool _closed = false;
    float _auto_control_length = 0.3f;
    int _space = 0;
};

}  // namespace ae
