// 4 x 4 engine matrix, the transform type of the world and the scripts: column-major over
// glm::mat4, vectors multiplied on the right, right-handed, a model's left +X, up +Y, front +Z.
#pragma once

#include <glm/mat4x4.hpp>
#include <string>

#include "engine/base/math/ar_quat.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"

namespace ae {

class ARMat44 {
public:
    ARVec4 x;
    ARVec4 y;
    ARVec4 z;
    ARVec4 w;

    ARMat44() = default;
    ARMat44(const ARVec4& c0, const ARVec4& c1, const ARVec4& c2, const ARVec4& c3)
        : x(c0), y(c1), z(c2), w(c3) {}
    explicit ARMat44(const glm::mat4& m) : x(m[0]), y(m[1]), z(m[2]), w(m[3]) {}

    glm::mat4 to_glm() const { return glm::mat4(x.to_glm(), y.to_glm(), z.to_glm(), w.to_glm()); }
    std::string to_string() const;
    ARMat44 inverse() const;

    // One shared matrix each, made once in a thread-safe way; never modify them.
    static const ARMat44& identity();
    static const ARMat44& zero();
    static ARMat44 create_look_at(const ARVec3& eye, const ARVec3& center, const ARVec3& up);
    // Scales first, then rotates, then moves.
    static ARMat44 create_from_trs(const ARVec3& translation, const ARQuat& rotation, const ARVec3& scale);
    static ARMat44 create_scale(const ARVec3& scale);
    // The axis is used as given, not normalised.
    static ARMat44 create_rotation(const ARVec3& axis, float angle);
    static ARMat44 create_translation(const ARVec3& translation);

    ARVec3 up() const;
    ARVec3 down() const;
    ARVec3 left() const;
    ARVec3 right() const;
    ARVec3 front() const;
    ARVec3 back() const;
    bool is_identity() const;
    // Leaves (0,0,0), (0,0,0,1), (0,0,0) when the matrix cannot be decomposed.
    void decompose_matrix(ARVec3& translation, ARQuat& rotation, ARVec3& scale) const;

    ARMat44 operator*(const ARMat44& o) const { return ARMat44(to_glm() * o.to_glm()); }
    ARVec4 operator*(const ARVec4& v) const { return ARVec4(to_glm() * v.to_glm()); }
    ARMat44 operator+(const ARMat44& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    ARMat44 operator-(const ARMat44& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    ARMat44 operator/(const ARMat44& o) const { return {x / o.x, y / o.y, z / o.z, w / o.w}; }
    bool operator==(const ARMat44& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    ARVec4& operator[](unsigned i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
        }
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARMat44 operator[] out of boundary:%u\n", i);
        return math_detail::discarded_slot<ARVec4>();
    }
    ARVec4 operator[](unsigned i) const { return const_cast<ARMat44&>(*this)[i]; }
};

// translation x rotation x scale on glm values (the rotation quaternion is not normalised).
glm::mat4 compose_trs_matrix(const glm::vec3& translation, const glm::quat& rotation, const glm::vec3& scale);

}  // namespace ae
