#include "engine/input/ray.h"

#include <glm/geometric.hpp>

#include <cmath>

#include "engine/rendering/geometry/aabb.h"
#include "engine/rendering/geometry/bounding_box.h"
#include "engine/rendering/geometry/plane.h"

namespace ae {

namespace {

constexpr double k_tolerance = 1e-6;

bool near_zero(float value) { return std::fabs(static_cast<double>(value)) < k_tolerance; }

// The two slab distances of one axis, nearer first.
void slab(float origin, float direction, float low, float high, float& near, float& far) {
    // A zero component gives an infinity of its sign, so an origin outside the slab misses and
    // one inside spans everything; an origin on a face gives NaN (0 times infinity), which every
    // comparison below lets pass without taking its place.
    const float inv = 1.0f / direction;
    if (inv >= 0.0f) {
        near = inv * (low - origin);
        far = inv * (high - origin);
    } else {
        near = inv * (high - origin);
        far = inv * (low - origin);
    }
}

}  // namespace

void Ray::set_direction(const glm::vec3& direction) {
    _direction = direction;
    normalize_direction();
}

void Ray::normalize_direction() {
    if (near_zero(_direction.x) && near_zero(_direction.y) && near_zero(_direction.z)) return;
    _direction *= 1.0f / std::sqrt(glm::dot(_direction, _direction));
}

float Ray::intersects(const Plane& plane) const {
    const float s = glm::dot(plane.get_normal(), _origin) + plane.get_distance();
    if (near_zero(s)) return 0.0f;
    const float den = glm::dot(plane.get_normal(), _direction);
    if (near_zero(den)) return -1.0f;
    const float t = -s / den;
    if (static_cast<double>(t) < k_tolerance) return -1.0f;
    return t;
}

float Ray::intersects(const AABB& box) const {
    const glm::vec3& low = box.get_min();
    const glm::vec3& high = box.get_max();
    float tmin = 0.0f;
    float tmax = 0.0f;
    slab(_origin.x, _direction.x, low.x, high.x, tmin, tmax);
    if (tmin > tmax || tmax < 0.0f) return -1.0f;
    for (int axis = 1; axis < 3; ++axis) {
        float near = 0.0f;
        float far = 0.0f;
        slab(_origin[axis], _direction[axis], low[axis], high[axis], near, far);
        if (near > tmin) tmin = near;
        if (far < tmax) tmax = far;
        if (tmin > tmax || tmax < 0.0f) return -1.0f;
    }
    return std::isnan(tmin) ? -1.0f : tmin;
}

float Ray::intersects(const BoundingBox& box) const { return intersects(AABB(box.min, box.max)); }

float Ray::intersects_bounds(const glm::vec3& center, const glm::vec3& half_extents) const {
    return intersects(AABB(center - half_extents, center + half_extents));
}

}  // namespace ae
