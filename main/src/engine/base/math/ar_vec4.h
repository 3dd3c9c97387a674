// Four-component engine vector: colours, homogeneous points and the columns of ARMat44.
#pragma once

#include <glm/vec4.hpp>
#include <string>

#include "engine/base/math/math_format.h"
#include "engine/log/log.h"

namespace ae {

class ARVec4 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    ARVec4() = default;
    ARVec4(float x_value, float y_value, float z_value, float w_value)
        : x(x_value), y(y_value), z(z_value), w(w_value) {}
    explicit ARVec4(const glm::vec4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}

    glm::vec4 to_glm() const { return {x, y, z, w}; }

    float dot(const ARVec4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    float length() const;
    ARVec4 normalize() const;
    bool all_zero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }
    std::string to_string() const { return math_detail::join_components({x, y, z, w}); }

    ARVec4 operator+(const ARVec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    ARVec4 operator-(const ARVec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    ARVec4 operator*(const ARVec4& o) const { return {x * o.x, y * o.y, z * o.z, w * o.w}; }
    ARVec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    ARVec4 operator/(const ARVec4& o) const { return {x / o.x, y / o.y, z / o.z, w / o.w}; }
    bool operator==(const ARVec4& o) const {
        return math_detail::components_close({x, y, z, w}, {o.x, o.y, o.z, o.w});
    }

    float& operator[](unsigned i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
        }
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARVec4 operator[] out of boundary:%u\n", i);
        return math_detail::discarded_slot<float>();
    }
    float operator[](unsigned i) const { return const_cast<ARVec4&>(*this)[i]; }
};

}  // namespace ae
