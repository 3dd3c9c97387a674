// The half-line of picking and dragging. Every test answers a distance along the ray in units of
// the direction's length, 0 when the origin lies on a plane, and a negative value for a miss;
// callers rely on these exact conventions and tolerances.
#pragma once

#include <glm/vec3.hpp>

#include "engine/base/math/ar_vec3.h"

namespace ae {

class AABB;
class BoundingBox;
class Plane;

class Ray {
public:
    Ray() = default;
    // The direction is stored as given, not normalised: a longer one scales every distance down.
    Ray(const glm::vec3& origin, const glm::vec3& direction) : _origin(origin), _direction(direction) {}
    Ray(const ARVec3& origin, const ARVec3& direction) : _origin(origin.to_glm()), _direction(direction.to_glm()) {}

    const glm::vec3& get_origin() const { return _origin; }
    const glm::vec3& get_direction() const { return _direction; }
    ARVec3 origin() const { return ARVec3(_origin); }
    ARVec3 direction() const { return ARVec3(_direction); }
    void set_origin(const ARVec3& origin) { _origin = origin.to_glm(); }
    void set_origin(const glm::vec3& origin) { _origin = origin; }

    // Stores the vector and normalises it, unless every component is below 1e-6 in magnitude:
    // such a vector is kept exactly as given rather than blown up to noise.
    void set_direction(const glm::vec3& direction);
    void set_direction(const ARVec3& direction) { set_direction(direction.to_glm()); }
    void set_direction(float x, float y, float z) { set_direction(glm::vec3(x, y, z)); }
    void normalize_direction();

    // 0 when the origin lies within 1e-6 of the plane, -1 when the ray runs parallel to it or the
    // plane lies behind (or just at) the origin, else the distance to it.
    float intersects(const Plane& plane) const;
    // The slab test: the entry distance, negative when the origin lies inside, -1 for a miss.
    float intersects(const AABB& box) const;
    float intersects(const BoundingBox& box) const;
    // The same over a box given by its centre and half extents.
    float intersects_bounds(const glm::vec3& center, const glm::vec3& half_extents) const;

private:
    glm::vec3 _origin{0.0f};
    glm::vec3 _direction{0.0f, 0.0f, 1.0f};
};

}  // namespace ae
