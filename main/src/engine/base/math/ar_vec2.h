// Two-component engine vector, a plain value over glm::vec2 with the fields scripts see.
#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "engine/base/math/math_format.h"
#include "engine/log/log.h"

namespace ae {

class ARVec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    ARVec2() = default;
    ARVec2(float x_value, float y_value) : x(x_value), y(y_value) {}
    explicit ARVec2(const glm::vec2& v) : x(v.x), y(v.y) {}

    glm::vec2 to_glm() const { return {x, y}; }

    float dot(const ARVec2& other) const { return x * other.x + y * other.y; }
    float length() const;
    ARVec2 normalize() const;
    bool all_zero() const { return x == 0.0f && y == 0.0f; }
    std::string to_string() const { return math_detail::join_components({x, y}); }

    ARVec2 operator+(const ARVec2& o) const { return {x + o.x, y + o.y}; }
    ARVec2 operator-(const ARVec2& o) const { return {x - o.x, y - o.y}; }
    ARVec2 operator*(const ARVec2& o) const { return {x * o.x, y * o.y}; }
    ARVec2 operator*(float s) const { return {x * s, y * s}; }
    ARVec2 operator/(const ARVec2& o) const { return {x / o.x, y / o.y}; }
    ARVec2 operator/(float s) const { return {x / s, y / s}; }
    bool operator==(const ARVec2& o) const { return math_detail::components_close({x, y}, {o.x, o.y}); }

    float& operator[](unsigned i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
        }
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARVec2 operator[] out of boundary:%u\n", i);
        return math_detail::discarded_slot<float>();
    }
    float operator[](unsigned i) const { return const_cast<ARVec2&>(*this)[i]; }
};

}  // namespace ae
