/*
 * Converts between a transform's position, quaternion rotation and scale and 4x4 matrices, and
 * copies position and scale to and from the stored record. Matrices come in through decompose_trs
 * and go out through compose_trs_matrix, for both the live and the initial sets.
 */
#include "engine/system/world/transform_component.h"

#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/base/math/ar_mat44.h"

namespace ae {

namespace {

glm::quat euler_rotation(float x, float y, float z) {
    auto about = [](float degrees, const glm::vec3& axis) {
        // Half the angle in radians, since a rotation by t about an axis is the quaternion (cos
        // t/2, axis times sin t/2); for 90 degrees about x that is about (0.7071, 0.7071, 0, 0).
        const double half = static_cast<double>(degrees * 0.017453292f * 0.5f);
        const float s = static_cast<float>(std::sin(half));
        return glm::quat(static_cast<float>(std::cos(half)), axis.x * s, axis.y * s, axis.z * s);
    };
    // In the product a vector is turned about z first, then y, then x, all about the fixed axes.
    return about(x, {1, 0, 0}) * about(y, {0, 1, 0}) * about(z, {0, 0, 1});
}

}  // namespace

Trs decompose_trs(const glm::mat4& matrix) {
    Trs trs;
    glm::vec3 skew;
    glm::vec4 perspective;
    glm::quat orientation;
    if (!glm::decompose(matrix, trs.scale, orientation, trs.translation, skew, perspective)) {
        // A singular matrix (a zero scale): keep the translation, the rest stays neutral.
        trs = Trs();
        // The fourth column holds the translation.
        trs.translation = glm::vec3(matrix[3]);
        return trs;
    }
    // The rotation is read from the columns with the scale divided out rather than taken from the
    // decomposition's quaternion, whose handedness has changed between library versions.
    glm::mat3 basis(matrix);
    // A first column (2, 0, 0) with scale.x 2 becomes (1, 0, 0), leaving a pure rotation basis.
    for (int i = 0; i < 3; ++i) basis[i] /= trs.scale[i];
    // Normalised so rounding in the basis cannot leave a non-unit quaternion.
    trs.rotation = glm::normalize(glm::quat_cast(basis));
    return trs;
}

glm::mat4 compose_trs(const Trs& trs) { return compose_trs_matrix(trs.translation, trs.rotation, trs.scale); }

void TransformComponent::apply_data() {
    // Only the live position and scale are read; the initial set keeps its values.
    auto data = get_data();
    auto p = data.getPosition();
    auto s = data.getScale();
    position = glm::vec3(p.getX(), p.getY(), p.getZ());
    scale = glm::vec3(s.getX(), s.getY(), s.getZ());
}

void TransformComponent::write_back() {
    auto data = get_data();
    auto p = data.initPosition();
    p.setX(position.x);
    p.setY(position.y);
    p.setZ(position.z);
    auto s = data.initScale();
    s.setX(scale.x);
    s.setY(scale.y);
    s.setZ(scale.z);
}

void TransformComponent::reset() {
    position = initial_position;
    rotation = initial_rotation;
    scale = initial_scale;
}

glm::mat4 TransformComponent::get_local_matrix() const { return compose_trs_matrix(position, rotation, scale); }

glm::mat4 TransformComponent::get_initial_matrix() const {
    return compose_trs_matrix(initial_position, initial_rotation, initial_scale);
}

void TransformComponent::set_local_matrix(const glm::mat4& matrix) {
    // A singular matrix gives the identity rotation and a scale of 1 here, with only the
    // translation taken.
    const Trs trs = decompose_trs(matrix);
    position = trs.translation;
    rotation = trs.rotation;
    scale = trs.scale;
}

void TransformComponent::set_initial_matrix(const glm::mat4& matrix) {
    const Trs trs = decompose_trs(matrix);
    initial_position = trs.translation;
    initial_rotation = trs.rotation;
    initial_scale = trs.scale;
}

void TransformComponent::set_rotation_euler(float x, float y, float z) { rotation = euler_rotation(x, y, z); }

void TransformComponent::set_initial_rotation_euler(float x, float y, float z) {
    initial_rotation = euler_rotation(x, y, z);
}

}  // namespace ae
