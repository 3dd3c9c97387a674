/*
 * Geometric tests for BoundingBox: merging, overlap, corner listing, and placement against planes,
 * frustums and rays. classify projects the box onto the plane normal, comparing the centre's
 * signed distance with the box's projected radius. in_frustum builds on classify and rejects the
 * box as soon as one plane reports it wholly behind. The ray test hands the centre and half
 * extents to the ray's own bounds check.
 */
#include "engine/rendering/geometry/bounding_box.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>

#include "engine/input/ray.h"
#include "engine/rendering/geometry/frustum.h"

namespace ae {

// One shared default box, built on first use.
const BoundingBox& BoundingBox::zero() {
    static const BoundingBox s_zero;
    return s_zero;
}

void BoundingBox::merge(const BoundingBox& other) {
    min = glm::min(min, other.min);
    max = glm::max(max, other.max);
}

bool BoundingBox::intersects(const BoundingBox& other) const {
    for (int axis = 0; axis < 3; ++axis) {
        // Two intervals overlap exactly when one's minimum lies inside the other. For example,
        // [0,2] and [2,5] share the point 2, so they pass.
        const bool mine_in_other = other.min[axis] <= min[axis] && min[axis] <= other.max[axis];
        const bool other_in_mine = min[axis] <= other.min[axis] && other.min[axis] <= max[axis];
        if (!mine_in_other && !other_in_mine) return false;
    }
    return true;
}

void BoundingBox::get_corners(glm::vec3* corners) const {
    if (!corners) return;
    const glm::vec3& a = min;
    const glm::vec3& b = max;
    corners[0] = {a.x, b.y, b.z};
    corners[1] = {a.x, a.y, b.z};
    corners[2] = {b.x, a.y, b.z};
    corners[3] = {b.x, b.y, b.z};
    corners[4] = {b.x, b.y, a.z};
    corners[5] = {b.x, a.y, a.z};
    corners[6] = {a.x, a.y, a.z};
    corners[7] = {a.x, b.y, a.z};
}

float BoundingBox::classify(const Plane& plane) const {
    const glm::vec3& n = plane.get_normal();
    const glm::vec3 half = (max - min) * 0.5f;
    const float s = glm::dot(n, get_center()) + plane.get_distance();
    // r is the box's half extent projected onto the normal. For example, with half extents
    // (1,1,1), normal (0,1,0), distance -5 and centre y 0: s = -5 and r = 1, so the result is 2.
    const float r = std::fabs(half.x * n.x) + std::fabs(half.y * n.y) + std::fabs(half.z * n.z);
    if (std::fabs(s) <= r) return 0.0f;
    return s > 0.0f ? 1.0f : 2.0f;
}

bool BoundingBox::in_frustum(const Frustum& frustum) const {
    for (int side = 0; side < Frustum::k_side_count; ++side) {
        // A box behind no single plane passes, even if it lies outside the volume near a corner.
        if (classify(frustum.get_plane(static_cast<Frustum::Side>(side))) == 2.0f) return false;
    }
    return true;
}

float BoundingBox::intersect_ray(const Ray& ray) const { return ray.intersects_bounds(get_center(), (max - min) * 0.5f); }

}  // namespace ae
