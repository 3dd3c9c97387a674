/*
 * Implements the out-of-line Vector2 operations: tests within a tolerance, the unsigned angle,
 * normalisation, distances and time-based smoothing.
 */
#include "engine/math/vector2.h"

#include <cmath>

namespace ae {

namespace {

// isZero, isOne and normalize treat values within 1e-6 as equal.
constexpr double k_tolerance = 1e-6;
// Keeps atan2f defined for parallel vectors and guards normalize against dividing by ~0.
constexpr float k_tiny = 2e-37f;

}  // namespace

bool Vector2::isZero() const { return std::fabs(x) < k_tolerance && std::fabs(y) < k_tolerance; }

bool Vector2::isOne() const { return std::fabs(x - 1.0f) < k_tolerance && std::fabs(y - 1.0f) < k_tolerance; }

float Vector2::angle(const Vector2& a, const Vector2& b) {
    const float cross = std::fabs(a.x * b.y - a.y * b.x);
    // Example: a = (1,0) and b = (0,2) give cross 2 and dot 0, so the angle is pi/2.
    return atan2f(cross + k_tiny, dot(a, b));
}

void Vector2::normalize() {
    const float length_squared = lengthSquared();
    // The squared length is compared with 1, so a vector of near-unit length skips the square
    // root.
    if (std::fabs(length_squared - 1.0f) < k_tolerance) return;
    const float length = std::sqrt(length_squared);
    if (length < k_tiny) return;
    scale(1.0f / length);
}

float Vector2::distance(const Vector2& v) const { return std::sqrt(distanceSquared(v)); }

float Vector2::distanceSquared(const Vector2& v) const {
    const float dx = v.x - x;
    const float dy = v.y - y;
    return dx * dx + dy * dy;
}

void Vector2::smooth(const Vector2& target, float elapsed, float response) {
    // Example: elapsed 1 and response 3 move a quarter of the way; response 0 jumps onto the
    // target.
    if (elapsed <= 0) return;
    *this += (target - *this) * (elapsed / (elapsed + response));
}

}  // namespace ae
