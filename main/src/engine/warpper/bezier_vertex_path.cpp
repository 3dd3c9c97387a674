#include "engine/warpper/bezier_vertex_path.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/warpper/bezier_path.h"

namespace ae {

namespace {

constexpr float k_degrees = 57.29578f;

// Rounded up, saturating; not-a-number (an infinite length times 0) gives none.
uint32_t divisions_of(float product) {
    if (!(product > 0.0f)) return 0;
    if (product >= 4294967040.0f) return UINT32_MAX;
    return uint32_t(std::ceil(product));
}

// The accuracy the path is sampled with: never below 0, and low enough that all segments together
// take at most k_max_samples samples. Each segment rounds its count up, so the segments' own count
// is kept free of the budget.
float sampling_accuracy(const BezierPath& path, float accuracy) {
    if (!(accuracy >= 0.0f) || !std::isfinite(accuracy)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "bezier path: accuracy %g taken as 0 (below 0 or not finite)\n",
               double(accuracy));
        return 0.0f;
    }
    const int segments = path.segment_count();
    double asked = 0.0;
    for (int i = 0; i < segments; ++i) {
        const auto p = path.segment_points(i);
        asked += double(estimate_bezier_length(p[0], p[1], p[2], p[3])) * accuracy;
    }
    const double budget = double(BezierVertexPath::k_max_samples);
    if (asked + segments <= budget) return accuracy;
    const float lowered = std::isfinite(asked) ? float(accuracy * std::max(0.0, budget - segments) / asked) : 0.0f;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT,
           "bezier path: accuracy %g asks for %g samples, more than %u; lowered to %g\n", double(accuracy), asked,
           BezierVertexPath::k_max_samples, double(lowered));
    return lowered;
}

// A unit vector across `t`; `t` itself need not be a unit vector, nor non-zero.
ARVec3 any_perpendicular(const ARVec3& t) {
    const ARVec3 ax = std::fabs(t.x) <= std::fabs(t.y) && std::fabs(t.x) <= std::fabs(t.z) ? ARVec3(1, 0, 0)
                      : std::fabs(t.y) <= std::fabs(t.z)                                 ? ARVec3(0, 1, 0)
                                                                                         : ARVec3(0, 0, 1);
    const ARVec3 across = normalize_or_zero(t.cross(ax));
    return across.all_zero() ? ARVec3(1, 0, 0) : across;
}

// v minus its mirror component along `axis` (v reflected in the plane normal to it); v as it is
// when the axis is too short to reflect in.
ARVec3 reflect(const ARVec3& v, const ARVec3& axis, float axis_squared) {
    const float factor = 2.0f / axis_squared;
    if (!std::isfinite(factor)) return v;
    return v - axis * factor * axis.dot(v);
}

}  // namespace

BezierVertexPath::BezierVertexPath(const BezierPath& path, float accuracy, float max_angle_error,
                                   float min_vertex_spacing)
    : _space(path.get_space()) {
    const int segments = path.segment_count();
    if (segments == 0) return;
    const std::vector<ARVec3>& points = path.get_points();
    const ARVec3 chord = normalize_or_zero(points.back() - points.front());
    if (!chord.all_zero()) _fallback_tangent = chord;
    accuracy = sampling_accuracy(path, accuracy);

    const auto first = path.segment_points(0);
    append(first[0], cubic_bezier_derivative(first[0], first[1], first[2], first[3], 0.0f), 0.0f);
    ARVec3 prev = first[0];
    ARVec3 last_vertex = first[0];
    float travelled = 0.0f;
    float total = 0.0f;
    for (int i = 0; i < segments; ++i) {
        const auto s = path.segment_points(i);
        const uint32_t divisions = divisions_of(estimate_bezier_length(s[0], s[1], s[2], s[3]) * accuracy);
        if (divisions == 0) continue;
        const float increment = 1.0f / float(divisions);
        const bool last_segment = i == segments - 1;
        float t = increment;
        // The point one step ahead is the next sample's own point unless that sample is the final one.
        float ahead_t = -1.0f;
        ARVec3 ahead;
        while (t <= 1.0f) {
            const bool final = t + increment > 1.0f && last_segment;
            const float tt = final ? 1.0f : t;
            const ARVec3 p = tt == ahead_t ? ahead : cubic_bezier_point(s[0], s[1], s[2], s[3], tt);
            ahead_t = tt + increment;
            ahead = cubic_bezier_point(s[0], s[1], s[2], s[3], ahead_t);
            const ARVec3& next = ahead;
            // The larger bend of the two is the smaller angle, the larger cosine: one arc cosine.
            const float straightest = std::max(cos_at_point(prev, p, next), cos_at_point(last_vertex, p, next));
            const float bend = 180.0f - std::acos(straightest) * k_degrees;
            if (final || (bend > max_angle_error && travelled >= min_vertex_spacing)) {
                total = total + (last_vertex - p).length();
                append(p, cubic_bezier_derivative(s[0], s[1], s[2], s[3], tt), total);
                travelled = 0.0f;
                last_vertex = p;
            } else {
                travelled = travelled + (p - prev).length();
            }
            prev = p;
            t = tt + increment;
        }
    }
}

void BezierVertexPath::append(const ARVec3& position, const ARVec3& derivative, float distance) {
    ARVec3 tangent = normalize_or_zero(derivative);
    if (tangent.all_zero()) tangent = _tangents.empty() ? _fallback_tangent : _tangents.back();
    _vertices.push_back(position);
    _tangents.push_back(tangent);
    _distances.push_back(distance);
}

void BezierVertexPath::compute_normals() {
    const size_t n = _vertices.size();
    _bounds.reset();
    for (const ARVec3& v : _vertices) _bounds.merge(v.to_glm());
    const glm::vec3 size = _bounds.get_size();
    _up = size.z > size.y ? ARVec3(0, 1, 0) : ARVec3(0, 0, -1);
    _normals.resize(n);
    // A normal that cannot be had (the tangent along the axis, or a frame gone out of range) is
    // the previous vertex's.
    auto normal_across = [&](size_t i, const ARVec3& axis) {
        const ARVec3 normal = normalize_or_zero(axis.cross(_tangents[i]));
        if (!normal.all_zero()) return normal;
        return i == 0 ? any_perpendicular(_tangents[0]) : _normals[i - 1];
    };
    if (_space != 0) {
        for (size_t i = 0; i < n; ++i) _normals[i] = normal_across(i, _up);
        return;
    }
    ARVec3 r = _up;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            const ARVec3 u = _vertices[i] - _vertices[i - 1];
            const float cu = u.dot(u);
            const ARVec3 r_left = reflect(r, u, cu);
            const ARVec3 t_left = reflect(_tangents[i - 1], u, cu);
            const ARVec3 w = _tangents[i] - t_left;
            r = reflect(r_left, w, w.dot(w));
        }
        _normals[i] = normal_across(i, r);
    }
}

}  // namespace ae
