// Three-component engine vector: positions, directions, scales and Euler angles (radians; x pitch,
// y yaw, z roll) of the world and the scripts.
#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "engine/base/math/math_format.h"
#include "engine/log/log.h"

namespace ae {

class ARQuat;

class ARVec3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    ARVec3() = default;
    explicit ARVec3(float v) : x(v), y(v), z(v) {}
    ARVec3(float x_value, float y_value, float z_value) : x(x_value), y(y_value), z(z_value) {}
    explicit ARVec3(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}

    glm::vec3 to_glm() const { return {x, y, z}; }

    float dot(const ARVec3& other) const { return x * other.x + y * other.y + z * other.z; }
    ARVec3 cross(const ARVec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    static float dot(const ARVec3& a, const ARVec3& b) { return a.dot(b); }
    static ARVec3 cross(const ARVec3& a, const ARVec3& b) { return a.cross(b); }
    float length() const;
    float length_squared() const { return x * x + y * y + z * z; }
    ARVec3 normalize() const;
    // Radians in [0, pi] between the two directions.
    float vector_angle(const ARVec3& other) const;
    // This vector read as a direction.
    ARVec3 to_euler_angles() const;
    // This vector read as Euler angles.
    ARQuat to_quaternion() const;
    bool all_zero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    std::string to_string() const { return math_detail::join_components({x, y, z}); }

    ARVec3 operator+(const ARVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ARVec3 operator-(const ARVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ARVec3 operator*(const ARVec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    ARVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    ARVec3 operator/(const ARVec3& o) const { return {x / o.x, y / o.y, z / o.z}; }
    bool operator==(const ARVec3& o) const {
        return math_detail::components_close({x, y, z}, {o.x, o.y, o.z});
    }

    float& operator[](unsigned i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
        }
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARVec3 operator[] out of boundary:%u\n", i);
        return math_detail::discarded_slot<float>();
    }
    float operator[](unsigned i) const { return const_cast<ARVec3&>(*this)[i]; }
};

}  // namespace ae
