// Engine rotation. Stored x, y, z, w with the scalar last like glm, but the four-float constructor
// takes w first, and the default value is all zeros rather than the identity: scripts rely on both.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/math_format.h"

namespace ae {

class ARQuat {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    ARQuat() = default;
    ARQuat(float w_value, float x_value, float y_value, float z_value)
        : x(x_value), y(y_value), z(z_value), w(w_value) {}
    // The axis is used as given, not normalised.
    ARQuat(const ARVec3& axis, float angle);
    explicit ARQuat(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}

    glm::quat to_glm() const { return glm::quat(w, x, y, z); }

    ARVec3 to_euler_angles() const;
    std::string to_string() const { return math_detail::join_components({x, y, z, w}); }
    // Becomes the shortest rotation turning direction `from` into direction `to`.
    void rotation(const ARVec3& from, const ARVec3& to);
    // Splits `rotation` into a twist about `direction` and the swing left over; `*this` is unused.
    void swing_twist_decomposition(const ARQuat& rotation, const ARVec3& direction, ARQuat& swing,
                                   ARQuat& twist) const;
    float angle() const;
    ARVec3 axis() const;
    ARQuat conjugate() const { return ARQuat(w, -x, -y, -z); }

    ARQuat operator*(const ARQuat& o) const;
    ARVec3 operator*(const ARVec3& v) const;
    bool operator==(const ARQuat& o) const {
        return math_detail::components_close({x, y, z, w}, {o.x, o.y, o.z, o.w});
    }
};

ARVec3 euler_angles_from_direction(const ARVec3& direction);
ARQuat quaternion_from_direction(const ARVec3& direction);

}  // namespace ae
