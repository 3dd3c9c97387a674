// 3 x 3 engine matrix, column-major over glm::mat3.
#pragma once

#include <glm/mat3x3.hpp>
#include <string>

#include "engine/base/math/ar_vec3.h"

namespace ae {

class ARMat33 {
public:
    ARVec3 x;
    ARVec3 y;
    ARVec3 z;

    ARMat33() = default;
    ARMat33(const ARVec3& c0, const ARVec3& c1, const ARVec3& c2) : x(c0), y(c1), z(c2) {}
    explicit ARMat33(const glm::mat3& m) : x(m[0]), y(m[1]), z(m[2]) {}

    glm::mat3 to_glm() const { return glm::mat3(x.to_glm(), y.to_glm(), z.to_glm()); }
    std::string to_string() const { return x.to_string() + "," + y.to_string() + "," + z.to_string(); }
    // No determinant test: a singular matrix gives infinities or NaN.
    ARMat33 inverse() const;

    ARMat33 operator*(const ARMat33& o) const { return ARMat33(to_glm() * o.to_glm()); }
    ARVec3 operator*(const ARVec3& v) const { return ARVec3(to_glm() * v.to_glm()); }
    ARMat33 operator+(const ARMat33& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ARMat33 operator-(const ARMat33& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ARMat33 operator/(const ARMat33& o) const { return {x / o.x, y / o.y, z / o.z}; }
    bool operator==(const ARMat33& o) const { return x == o.x && y == o.y && z == o.z; }

    ARVec3& operator[](unsigned i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
        }
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARMat33 operator[] out of boundary:%u\n", i);
        return math_detail::discarded_slot<ARVec3>();
    }
    ARVec3 operator[](unsigned i) const { return const_cast<ARMat33&>(*this)[i]; }
};

}  // namespace ae
