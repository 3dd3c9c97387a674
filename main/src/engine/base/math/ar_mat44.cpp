#include "engine/base/math/ar_mat44.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <cmath>
#include <glm/gtx/matrix_decompose.hpp>
#include <glm/matrix.hpp>

namespace ae {

namespace {

// Rotation matrix of q, which is used as given (not normalised first).
glm::mat4 rotation_matrix(const glm::quat& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0);
    m[1] = glm::vec4(2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0);
    m[2] = glm::vec4(2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0);
    return m;
}

ARVec3 unit_column(const ARVec4& column) { return ARVec3(column.x, column.y, column.z).normalize(); }

}  // namespace

glm::mat4 compose_trs_matrix(const glm::vec3& translation, const glm::quat& rotation, const glm::vec3& scale) {
    glm::mat4 t(1.0f);
    t[3] = glm::vec4(translation, 1.0f);
    glm::mat4 s(1.0f);
    s[0][0] = scale.x;
    s[1][1] = scale.y;
    s[2][2] = scale.z;
    return t * rotation_matrix(rotation) * s;
}

std::string ARMat44::to_string() const {
    return x.to_string() + "," + y.to_string() + "," + z.to_string() + "," + w.to_string();
}

ARMat44 ARMat44::inverse() const { return ARMat44(glm::inverse(to_glm())); }

const ARMat44& ARMat44::identity() {
    static const ARMat44 matrix(glm::mat4(1.0f));
    return matrix;
}

const ARMat44& ARMat44::zero() {
    static const ARMat44 matrix;
    return matrix;
}

ARMat44 ARMat44::create_look_at(const ARVec3& eye, const ARVec3& center, const ARVec3& up) {
    const ARVec3 f = (center - eye).normalize();
    const ARVec3 s = f.cross(up).normalize();
    const ARVec3 u = s.cross(f);
    return {ARVec4(s.x, u.x, -f.x, 0), ARVec4(s.y, u.y, -f.y, 0), ARVec4(s.z, u.z, -f.z, 0),
            ARVec4(-s.dot(eye), -u.dot(eye), f.dot(eye), 1)};
}

ARMat44 ARMat44::create_from_trs(const ARVec3& translation, const ARQuat& rotation, const ARVec3& scale) {
    return ARMat44(compose_trs_matrix(translation.to_glm(), rotation.to_glm(), scale.to_glm()));
}

ARMat44 ARMat44::create_scale(const ARVec3& scale) {
    return {ARVec4(scale.x, 0, 0, 0), ARVec4(0, scale.y, 0, 0), ARVec4(0, 0, scale.z, 0), ARVec4(0, 0, 0, 1)};
}

ARMat44 ARMat44::create_rotation(const ARVec3& axis, float angle) {
    return ARMat44(rotation_matrix(ARQuat(axis, angle).to_glm()));
}

ARMat44 ARMat44::create_translation(const ARVec3& translation) {
    ARMat44 m = identity();
    m.w = ARVec4(translation.x, translation.y, translation.z, 1);
    return m;
}

ARVec3 ARMat44::up() const { return unit_column(y); }
ARVec3 ARMat44::down() const { return unit_column(y) * -1.0f; }
ARVec3 ARMat44::left() const { return unit_column(x); }
ARVec3 ARMat44::right() const { return unit_column(x) * -1.0f; }
ARVec3 ARMat44::front() const { return unit_column(z); }
ARVec3 ARMat44::back() const { return unit_column(z) * -1.0f; }

// A difference of exactly 1e-6 still counts as equal, unlike operator==.
bool ARMat44::is_identity() const {
    const ARMat44& id = identity();
    for (unsigned c = 0; c < 4; ++c) {
        for (unsigned r = 0; r < 4; ++r) {
            if (!(std::fabs((*this)[c][r] - id[c][r]) <= 1e-6f)) return false;
        }
    }
    return true;
}

void ARMat44::decompose_matrix(ARVec3& translation, ARQuat& rotation, ARVec3& scale) const {
    translation = ARVec3(0, 0, 0);
    rotation = ARQuat(1, 0, 0, 0);
    scale = ARVec3(0, 0, 0);
    glm::vec3 t, s, skew;
    glm::quat q;
    glm::vec4 perspective;
    if (!glm::decompose(to_glm(), s, q, t, skew, perspective)) return;
    translation = ARVec3(t);
    // Some glm releases return the inverse orientation here; the packaged one returns the rotation
    // that create_from_trs needs to rebuild the matrix, which the round-trip tests hold it to.
    rotation = ARQuat(q);
    scale = ARVec3(s);
}

}  // namespace ae
