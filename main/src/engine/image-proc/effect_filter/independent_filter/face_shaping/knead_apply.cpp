/*
 * Moves the dense points of one face by configured knead items. apply_knead walks the lists in
 * kKneadRunOrder and drops items whose parameter index or points are out of bounds. It also drops
 * items whose parameter magnitude does not exceed the threshold, then hands each remaining item to
 * run with the factor ratio times value. Items act in place and in sequence, so each one sees the
 * moves made before it. The only exception is the cached KneadDeltas directions, which
 * KneadDeltas::of takes once from the unmoved face.
 */
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_apply.h"

#include <cmath>

namespace ae {
namespace {

// Five degrees, in radians, per unit of the scaled ratio.
constexpr float kRotateStep = 0.08726647f;

// A plain 2D value; scaling takes the scalar on the left only.
struct Vec {
    float x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(float k, Vec a) { return {k * a.x, k * a.y}; }

// Views an interleaved x, y vector by reference, so set writes straight into the caller's points;
// point i is entries 2i and 2i+1, and callers must keep i below kKneadPointCount.
class Points {
public:
    explicit Points(std::vector<float>& xy) : _xy(xy) {}
    Vec get(int i) const { return {_xy[2 * i], _xy[2 * i + 1]}; }
    void set(int i, Vec v) { _xy[2 * i] = v.x, _xy[2 * i + 1] = v.y; }

private:
    std::vector<float>& _xy;
};

// The direction from distance_origin to distance_target, from the cache for the pairs it holds.
Vec distance(const Points& p, const KneadItem& item, const KneadDeltas& deltas) {
    // An item naming a cached pair in either order uses the cache; for example, origin 110 with
    // target 108 returns the negated 108 - 110 delta.
    for (int pair = 0; pair < 3; ++pair) {
        const int from = KneadDeltas::kPairs[pair][0], to = KneadDeltas::kPairs[pair][1];
        const Vec delta{deltas.delta[pair][0], deltas.delta[pair][1]};
        if (item.distance_origin == from && item.distance_target == to) return delta;
        if (item.distance_origin == to && item.distance_target == from) return -1.0f * delta;
    }
    // Any other pair is read from the live points, so it reflects moves made earlier in this pass.
    return p.get(item.distance_origin) - p.get(item.distance_target);
}

// Zero on the line through a and b, growing with the distance from it.
float line_value(Vec a, Vec b, Vec x) { return (a.y - b.y) * x.x + (b.x - a.x) * x.y + (b.y * a.x - a.y * b.x); }

// k is ratio times parameter value; a k of 0 leaves the point where it is in every case.
void run(Points& p, const KneadItem& item, float k, const KneadDeltas& deltas) {
    const int o = item.origin_index;
    switch (item.type) {
        case ONE_POINT_STRETCH:
            // Pushes the origin away from the target by k times their offset: origin (10, 0),
            // target (0, 0), k 0.1 gives (11, 0); a negative k pulls it closer.
            p.set(o, p.get(o) + k * (p.get(o) - p.get(item.target_index)));
            break;
        case ONE_POINT_STRETCH_DISTANCE:
            p.set(o, p.get(o) + k * distance(p, item, deltas));
            break;
        case TWO_POINT_SYMMETRIC_STRETCH_DISTANCE: {
            // Reads live points, not the cache, and moves origin and target by the same step in
            // opposite directions.
            const Vec d = k * (p.get(item.distance_origin) - p.get(item.distance_target));
            p.set(o, p.get(o) + d);
            p.set(item.target_index, p.get(item.target_index) - d);
            break;
        }
        case ONE_POINT_STRETCH_CENTER: {
            const Vec middle = 0.5f * (p.get(item.distance_origin) + p.get(item.distance_target));
            // Scales the origin away from the midpoint of the distance pair: midpoint (0, 0),
            // origin (4, 2), k 0.5 gives (6, 3).
            p.set(o, p.get(o) + k * (p.get(o) - middle));
            break;
        }
        case ONE_POINT_ROTATE: {
            // Each unit of k is five degrees, so k 2 turns the origin ten degrees about the target
            // point, from +x toward +y.
            const float angle = k * kRotateStep, c = std::cos(angle), s = std::sin(angle);
            const Vec centre = p.get(item.target_index), d = p.get(o) - centre;
            p.set(o, centre + Vec{d.x * c - d.y * s, d.x * s + d.y * c});
            break;
        }
        case LINE_STRETCH: {
            const Vec a = p.get(item.line_right), b = p.get(item.line_left);
            const float reference = std::fabs(line_value(a, b, p.get(item.line_max)));
            // A reference point on the line gives no scale: the item cannot say how far to move.
            if (!(reference > 0.0f)) return;
            // Scales the step by how far the origin lies from the line relative to line_max: a
            // point as far away as line_max moves k times the direction, and a point on the line
            // does not move.
            const float f = k * std::fabs(line_value(a, b, p.get(o))) / reference;
            // Skips the move when a tiny reference or a NaN k makes the factor infinite or NaN.
            if (!std::isfinite(f)) return;
            p.set(o, p.get(o) + f * (p.get(item.distance_origin) - p.get(item.distance_target)));
            break;
        }
    }
}

}  // namespace

// Each delta is the from point minus the to point.
KneadDeltas KneadDeltas::of(const std::vector<float>& points) {
    KneadDeltas deltas;
    // A vector of the wrong size yields all-zero deltas.
    if (points.size() != 2u * kKneadPointCount) return deltas;
    for (int pair = 0; pair < 3; ++pair) {
        const int from = kPairs[pair][0], to = kPairs[pair][1];
        deltas.delta[pair][0] = points[2 * from] - points[2 * to];
        deltas.delta[pair][1] = points[2 * from + 1] - points[2 * to + 1];
    }
    return deltas;
}

void apply_knead(const KneadLists& lists, const ShapeParams& params, const KneadDeltas& deltas,
                 std::vector<float>& points) {
    if (points.size() != 2u * kKneadPointCount) return;
    Points p(points);
    // Order follows the type run order, not the config order; within one type, items keep the
    // order in which they were listed.
    for (KneadType type : kKneadRunOrder) {
        for (const KneadItem& item : lists[type]) {
            // Lists not made by the parser are held to the same bounds.
            if (item.param_index < 0 || item.param_index >= kShapeParamCount || !knead_item_in_mesh(item)) continue;
            const float value = params[item.param_index];
            // The negated test also skips NaN values, and a value of exactly 0.03 is skipped too.
            if (!(std::fabs(value) > kKneadEffectThreshold)) continue;
            run(p, item, item.ratio * value, deltas);
        }
    }
}

}  // namespace ae
