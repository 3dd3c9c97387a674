/*
 * Spherical interpolation from rotation a towards rotation b by the given fraction.
 */
#include "engine/system/world/key_search.h"

#include <cmath>

namespace ae {

glm::quat slerp_keys(const glm::quat& a, glm::quat b, float fraction) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0.0f) {
        b = -b;
        dot = -dot;
    }
    // Skips dividing by a near-zero sin(angle); this linear result is not renormalised.
    if (dot > 0.9999999f) return a + (b - a) * fraction;
    const float angle = std::acos(dot);
    return (a * std::sin((1.0f - fraction) * angle) + b * std::sin(fraction * angle)) / std::sin(angle);
}

}  // namespace ae
