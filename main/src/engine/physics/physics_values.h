// Checks on values that scripts and case content hand to physics. Bullet has no defence against a
// NaN or an infinity: one such number spreads through its trees and solver to every body that
// touches it, so the physics side refuses them at the door and names the key that carried one.
#pragma once

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "engine/base/math/ar_quat.h"
#include "engine/base/math/ar_vec3.h"

namespace ae {

inline bool is_finite(const ARVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool is_finite(const glm::mat4& m);

// True for a finite value; otherwise logs "[physics] <key> refused: not a finite value".
bool accept_finite(float value, const char* key);
bool accept_finite(const ARVec3& value, const char* key);

// The rotation of a matrix whose columns may carry scale; false when a column is too short to
// have a direction (a zero scale) or the matrix is not finite.
bool rotation_of(const glm::mat4& matrix, glm::quat& rotation);

}  // namespace ae
