/*
 * Plane maths where a point p lies at n·p + d from a plane with unit normal n. Constructors and
 * setters normalise the normal but leave a zero normal at zero. Projection, side classification,
 * parallel tests and three-plane intersection compare against fixed epsilons.
 */
#include "engine/rendering/geometry/plane.h"


#include <cmath>

namespace ae {

namespace {

constexpr float k_epsilon = 1e-6f;
constexpr float k_parallel_epsilon = 1e-5f;

glm::vec3 normalized_unless_zero(const glm::vec3& v) {
    return v == glm::vec3(0.0f) ? v : glm::normalize(v);
}

}  // namespace

Plane::Plane(const glm::vec3& normal, float distance) : _normal(normalized_unless_zero(normal)), _distance(distance) {}

Plane::Plane(const ARVec3& normal, float distance) : Plane(normal.to_glm(), distance) {}

// With right-handed p1, p2, p3 the normal follows the cross product, and the distance puts p1 on
// the plane; collinear points give a zero normal and distance 0.
Plane::Plane(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3)
    : _normal(normalized_unless_zero(glm::cross(p2 - p1, p3 - p1))), _distance(-glm::dot(_normal, p1)) {}

Plane::Plane(const ARVec3& p1, const ARVec3& p2, const ARVec3& p3) : Plane(p1.to_glm(), p2.to_glm(), p3.to_glm()) {}

void Plane::set_normal(const glm::vec3& normal) { _normal = normalized_unless_zero(normal); }

void Plane::set(const glm::vec3& normal, float distance) {
    set_normal(normal);
    _distance = distance;
}

void Plane::normalize() { _normal = normalized_unless_zero(_normal); }

void Plane::normalize_equation() {
    const float length = glm::length(_normal);
    if (length == 0.0f) return;
    const float inverse = 1.0f / length;
    // A normal already within 1e-5 of unit length is left alone. Otherwise both parts scale
    // together, so the same plane stays described: (0,0,2) with 4 becomes (0,0,1) with 2.
    if (std::fabs(inverse - 1.0f) <= 1e-5f) return;
    _normal *= inverse;
    _distance *= inverse;
}

glm::vec3 Plane::project_point(const glm::vec3& point) const {
    // For a unit normal, s is the point's signed distance. For example, n (0,1,0), d -2 and point
    // (3,5,0) give s = 3 and the result (3,2,0).
    const float s = glm::dot(_normal, point + _distance * _normal);
    return std::fabs(s) < k_epsilon ? point : point - s * _normal;
}

int Plane::classify_direction(const glm::vec3& point) const {
    const glm::vec3 v = point + _distance * _normal;
    const float length = glm::length(v);
    // The plane's own foot has no direction: the normalised vector would be NaN.
    if (!(length > 0.0f)) return 0;
    const float s = glm::dot(_normal, v / length);
    if (std::isnan(s)) return 0;
    // Values: 1 for on the plane within epsilon, 2 for in front, 3 for behind.
    if (std::fabs(s) < k_epsilon) return 1;
    return s > 0.0f ? 2 : 3;
}

bool Plane::is_parallel(const Plane& other) const {
    const glm::vec3 c = glm::cross(_normal, other._normal);
    return std::fabs(c.x) < k_parallel_epsilon && std::fabs(c.y) < k_parallel_epsilon &&
           std::fabs(c.z) < k_parallel_epsilon;
}

float Plane::classify_plane(const Plane& other) const {
    if (_normal == other._normal || !is_parallel(other)) return 0.0f;
    // Reached only for parallel, unequal normals. For example, (0,1,0) with d 2 against (0,-1,0)
    // with d 1 gives 2 - 1 * (-1) = 3, so the result is 1.
    return _distance - other._distance * glm::dot(_normal, other._normal) > 0.0f ? 1.0f : 2.0f;
}

bool Plane::intersect_planes(const Plane& second, const Plane& third, glm::vec3& out) const {
    const glm::vec3& a = _normal;
    const glm::vec3& b = second._normal;
    const glm::vec3& c = third._normal;
    const glm::vec3 bc = glm::cross(b, c);
    const float det = glm::dot(a, bc);
    // A near-zero determinant means the normals are nearly dependent; out is then left untouched.
    if (std::fabs(det) <= k_epsilon) return false;
    // Solves the three equations at once. The dot(x, x) factors equal 1 for unit normals.
    out = -(_distance * glm::dot(a, a) * bc + second._distance * glm::dot(b, b) * glm::cross(c, a) +
            third._distance * glm::dot(c, c) * glm::cross(a, b)) /
          det;
    return true;
}

}  // namespace ae
