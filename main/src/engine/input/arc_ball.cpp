/*
 * Lifts screen points onto a unit sphere and turns a click-then-drag into a quaternion. set_bounds
 * or set_factors must come first, or every point maps to (-1, 1).
 */
#include "engine/input/arc_ball.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace ae {

void ArcBall::set_bounds(float width, float height) {
    set_factors(width, height);
    _start = glm::vec3(0.0f);
    _end = glm::vec3(0.0f);
}

void ArcBall::set_factors(float width, float height) {
    // Maps 0 to width-1 onto 0 to 2. Example: width 101 gives a factor of 0.02, so x = 100 becomes
    // 1 after the shift.
    _width_factor = 1.0f / ((width - 1.0f) * 0.5f);
    _height_factor = 1.0f / ((height - 1.0f) * 0.5f);
}

glm::vec3 ArcBall::map_to_sphere(const glm::vec2& point) const {
    const float x = point.x * _width_factor - 1.0f;
    const float y = 1.0f - point.y * _height_factor;
    const float length = x * x + y * y;
    // A point outside the unit circle lands on the sphere's rim, with z = 0.
    if (length > 1.0f) {
        const float norm = std::sqrt(length);
        return {x / norm, y / norm, 0.0f};
    }
    return {x, y, std::sqrt(1.0f - length)};
}

glm::quat ArcBall::drag(const glm::vec2& point) {
    _end = map_to_sphere(point);
    const glm::vec3 axis = glm::cross(_start, _end);
    if (glm::length(axis) > 1e-5f) return glm::quat(glm::dot(_start, _end), axis.x, axis.y, axis.z);
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace ae
