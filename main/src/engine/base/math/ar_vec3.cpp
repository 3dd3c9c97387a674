#include "engine/base/math/ar_vec3.h"

#include <algorithm>
#include <cmath>

#include "engine/base/math/ar_quat.h"

namespace ae {

float ARVec3::length() const { return std::sqrt(dot(*this)); }

ARVec3 ARVec3::normalize() const {
    const float inverse = 1.0f / length();
    return {x * inverse, y * inverse, z * inverse};
}

// The clamp keeps acos defined when rounding pushes the dot of two unit vectors past 1.
float ARVec3::vector_angle(const ARVec3& other) const {
    return std::acos(std::clamp(normalize().dot(other.normalize()), -1.0f, 1.0f));
}

ARVec3 ARVec3::to_euler_angles() const { return euler_angles_from_direction(*this); }

ARQuat ARVec3::to_quaternion() const {
    const double half_p = x * 0.5, half_y = y * 0.5, half_r = z * 0.5;
    const float cp = static_cast<float>(std::cos(half_p)), sp = static_cast<float>(std::sin(half_p));
    const float cy = static_cast<float>(std::cos(half_y)), sy = static_cast<float>(std::sin(half_y));
    const float cr = static_cast<float>(std::cos(half_r)), sr = static_cast<float>(std::sin(half_r));
    return ARQuat(cp * cy * cr + sp * sy * sr, sp * cy * cr - cp * sy * sr, cp * sy * cr + sp * cy * sr,
                  cp * cy * sr - sp * sy * cr);
}

}  // namespace ae
