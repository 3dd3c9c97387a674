#include "engine/base/math/ar_quat.h"

#include <algorithm>
#include <cmath>

namespace ae {

namespace {

// The float cosine of pi/2 as single precision computes it; a half turn keeps this tiny w so that
// results match those computed on device.
constexpr float k_half_turn_w = -4.3711388e-8f;
constexpr float k_epsilon = 1.1920929e-7f;
constexpr float k_direction_epsilon = 0.00001f;
constexpr float k_quarter_turn = 1.5707964f;

// Directions too short or too close to vertical have no well-defined look rotation with up +Y;
// they get fixed answers instead.
enum class DirectionCase { Zero, Up, Down, General };

DirectionCase classify_direction(const ARVec3& direction, ARVec3& unit) {
    const float length = direction.length();
    if (length < k_direction_epsilon) return DirectionCase::Zero;
    unit = direction * (1.0f / length);
    if (std::fabs(1.0f - std::fabs(unit.y)) < k_direction_epsilon) {
        return unit.y > 0 ? DirectionCase::Up : DirectionCase::Down;
    }
    return DirectionCase::General;
}

// Unit quaternion of the right-handed view rotation looking along the unit direction f, up +Y.
ARQuat look_rotation(const ARVec3& f) {
    const ARVec3 s = f.cross(ARVec3(0, 1, 0)).normalize();
    const ARVec3 u = s.cross(f);
    // Rows s, u, -f; glm's matrices are indexed [column][row].
    glm::mat3 r;
    for (int c = 0; c < 3; ++c) {
        r[c][0] = s[c];
        r[c][1] = u[c];
        r[c][2] = -f[c];
    }
    return ARQuat(glm::quat_cast(r));
}

}  // namespace

ARQuat::ARQuat(const ARVec3& axis, float angle) {
    const double half = angle * 0.5;
    const float s = static_cast<float>(std::sin(half));
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = static_cast<float>(std::cos(half));
}

ARVec3 ARQuat::to_euler_angles() const {
    const float pitch = std::atan2(2.0f * (y * z + w * x), w * w - x * x - y * y + z * z);
    const float yaw = std::asin(std::clamp(-2.0f * (x * z - w * y), -1.0f, 1.0f));
    const float roll = std::atan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z);
    return {pitch, yaw, roll};
}

void ARQuat::rotation(const ARVec3& from, const ARVec3& to) {
    const ARVec3 u = from.normalize();
    const ARVec3 v = to.normalize();
    const float c = u.dot(v);
    if (c >= 1.0f - k_epsilon) {
        *this = ARQuat(1, 0, 0, 0);
        return;
    }
    if (c < -1.0f + k_epsilon) {
        ARVec3 axis = ARVec3(0, 0, 1).cross(u);
        if (axis.length_squared() < k_epsilon) axis = ARVec3(1, 0, 0).cross(u);
        axis = axis.normalize();
        *this = ARQuat(k_half_turn_w, axis.x, axis.y, axis.z);
        return;
    }
    const float s = std::sqrt((1.0f + c) * 2.0f);
    const ARVec3 a = u.cross(v) * (1.0f / s);
    *this = ARQuat(s * 0.5f, a.x, a.y, a.z);
}

void ARQuat::swing_twist_decomposition(const ARQuat& rotation, const ARVec3& direction, ARQuat& swing,
                                       ARQuat& twist) const {
    const ARVec3 vector_part(rotation.x, rotation.y, rotation.z);
    const double length_squared = static_cast<double>(direction.x) * direction.x +
                                  static_cast<double>(direction.y) * direction.y +
                                  static_cast<double>(direction.z) * direction.z;
    const ARVec3 p = direction * static_cast<float>(vector_part.dot(direction) / length_squared);
    const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + rotation.w * rotation.w);
    twist = n > 0 ? ARQuat(rotation.w / n, p.x / n, p.y / n, p.z / n) : ARQuat(1, 0, 0, 0);
    swing = rotation * twist.conjugate();
}

float ARQuat::angle() const { return 2.0f * std::acos(w); }

ARVec3 ARQuat::axis() const {
    const float t = 1.0f - w * w;
    if (t <= 0.0f) return {0, 0, 1};
    const float inverse = 1.0f / std::sqrt(t);
    return {x * inverse, y * inverse, z * inverse};
}

ARQuat ARQuat::operator*(const ARQuat& o) const {
    return ARQuat(w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                  w * o.y + y * o.w + z * o.x - x * o.z, w * o.z + z * o.w + x * o.y - y * o.x);
}

ARVec3 ARQuat::operator*(const ARVec3& v) const {
    const ARVec3 u(x, y, z);
    const ARVec3 t = u.cross(v);
    return v + (t * w + u.cross(t)) * 2.0f;
}

ARVec3 euler_angles_from_direction(const ARVec3& direction) {
    ARVec3 unit;
    switch (classify_direction(direction, unit)) {
        case DirectionCase::Zero: return {0, 0, 0};
        case DirectionCase::Up: return {k_quarter_turn, 0, 0};
        case DirectionCase::Down: return {-k_quarter_turn, 0, 0};
        case DirectionCase::General: break;
    }
    return look_rotation(unit).to_euler_angles();
}

ARQuat quaternion_from_direction(const ARVec3& direction) {
    constexpr float k_half_sqrt2 = 0.70710677f;
    ARVec3 unit;
    switch (classify_direction(direction, unit)) {
        case DirectionCase::Zero: return ARQuat(1, 0, 0, 0);
        case DirectionCase::Up: return ARQuat(k_half_sqrt2, k_half_sqrt2, 0, 0);
        case DirectionCase::Down: return ARQuat(k_half_sqrt2, -k_half_sqrt2, 0, 0);
        case DirectionCase::General: break;
    }
    return look_rotation(unit);
}

}  // namespace ae
