// An oriented plane: points with n·p + d > 0 lie in front. Used for ray hits, dragging on planes
// and visibility tests. A zero normal is kept as it is rather than normalised into NaNs.
#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/base/math/ar_vec3.h"

namespace ae {

class Plane {
public:
    Plane() = default;
    Plane(const glm::vec3& normal, float distance);
    Plane(const ARVec3& normal, float distance);
    // Through the three points; counter-clockwise points seen from the front face the viewer.
    Plane(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3);
    Plane(const ARVec3& p1, const ARVec3& p2, const ARVec3& p3);
    Plane(const Plane&) = default;
    Plane& operator=(const Plane&) = default;
    virtual ~Plane() = default;

    const glm::vec3& get_normal() const { return _normal; }
    void set_normal(const glm::vec3& normal);
    float get_distance() const { return _distance; }
    void set_distance(float distance) { _distance = distance; }
    void set(const glm::vec3& normal, float distance);
    void set(const Plane& other) { *this = other; }

    void normalize();
    // Scales normal and distance together to a unit normal; near-unit normals are left alone.
    void normalize_equation();

    float signed_distance(const glm::vec3& point) const { return glm::dot(_normal, point) + _distance; }
    float signed_distance(const ARVec3& point) const { return signed_distance(point.to_glm()); }
    glm::vec3 project_point(const glm::vec3& point) const;
    // 1 on the plane, 2 in front, 3 behind, 0 when the point is the plane's own foot (-d·n).
    int classify_direction(const glm::vec3& point) const;
    bool is_parallel(const Plane& other) const;
    // 1 when the other, parallel plane lies in front, 2 when behind, 0 when not parallel or equal
    // normals.
    float classify_plane(const Plane& other) const;
    // The point common to this plane and the two others into `out`; false, `out` untouched, when
    // there is none.
    bool intersect_planes(const Plane& second, const Plane& third, glm::vec3& out) const;

private:
    glm::vec3 _normal{0.0f, 1.0f, 0.0f};
    float _distance = 0.0f;
};

}  // namespace ae
