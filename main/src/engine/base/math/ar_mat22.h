// 2 x 2 engine matrix, column-major over glm::mat2.
#pragma once

#include <glm/mat2x2.hpp>
#include <string>

#include "engine/base/math/ar_vec2.h"

namespace ae {

class ARMat22 {
public:
    ARVec2 x;
    ARVec2 y;

    ARMat22() = default;
    ARMat22(const ARVec2& c0, const ARVec2& c1) : x(c0), y(c1) {}
    explicit ARMat22(const glm::mat2& m) : x(m[0]), y(m[1]) {}

    glm::mat2 to_glm() const { return glm::mat2(x.to_glm(), y.to_glm()); }
    std::string to_string() const { return x.to_string() + "," + y.to_string(); }
    // No determinant test: a singular matrix gives infinities or NaN.
    ARMat22 inverse() const;

    ARMat22 operator*(const ARMat22& o) const { return ARMat22(to_glm() * o.to_glm()); }
    ARVec2 operator*(const ARVec2& v) const { return ARVec2(to_glm() * v.to_glm()); }
    ARMat22 operator+(const ARMat22& o) const { return {x + o.x, y + o.y}; }
    ARMat22 operator-(const ARMat22& o) const { return {x - o.x, y - o.y}; }
    ARMat22 operator/(const ARMat22& o) const { return {x / o.x, y / o.y}; }
    bool operator==(const ARMat22& o) const { return x == o.x && y == o.y; }

    ARVec2& operator[](unsigned i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
        }
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARMat22 operator[] out of boundary:%u\n", i);
        return math_detail::discarded_slot<ARVec2>();
    }
    ARVec2 operator[](unsigned i) const { return const_cast<ARMat22&>(*this)[i]; }
};

}  // namespace ae
