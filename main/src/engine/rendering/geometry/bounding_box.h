// The axis-aligned box that entities, nodes and cameras carry and scripts see. Unlike AABB it
// starts as the zero box at the origin, so merging into a fresh one always includes the origin.
#pragma once

#include <glm/vec3.hpp>

#include "engine/base/math/ar_vec3.h"

namespace ae {

class Frustum;
class Plane;
class Ray;

class BoundingBox {
public:
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    BoundingBox() = default;
    BoundingBox(const glm::vec3& min_corner, const glm::vec3& max_corner) : min(min_corner), max(max_corner) {}
    BoundingBox(const ARVec3& min_corner, const ARVec3& max_corner)
        : min(min_corner.to_glm()), max(max_corner.to_glm()) {}
    BoundingBox(float min_x, float min_y, float min_z, float max_x, float max_y, float max_z)
        : min(min_x, min_y, min_z), max(max_x, max_y, max_z) {}

    static const BoundingBox& zero();

    void set(const ARVec3& min_corner, const ARVec3& max_corner) { *this = BoundingBox(min_corner, max_corner); }
    void set(const BoundingBox& other) { *this = other; }

    glm::vec3 get_center() const { return (min + max) * 0.5f; }
    void get_center(glm::vec3& out) const { out = get_center(); }
    ARVec3 center() const { return ARVec3(get_center()); }
    ARVec3 half_extent() const { return ARVec3((max - min) * 0.5f); }

    void merge(const BoundingBox& other);
    // Touching boxes intersect.
    bool intersects(const BoundingBox& other) const;
    // The +z face then the -z face, each from its top-left corner as seen from outside. A null
    // output writes nothing.
    void get_corners(glm::vec3* corners) const;
    // 0 when the plane crosses the box, 1 when the box is wholly in front, 2 wholly behind.
    float classify(const Plane& plane) const;
    // False when the box lies wholly behind one of the frustum's planes.
    bool in_frustum(const Frustum& frustum) const;
    // The ray's entry distance into the box; negative (-1 for a miss) when there is none ahead.
    float intersect_ray(const Ray& ray) const;
    bool is_degenerate() const { return min == max; }
};

}  // namespace ae
