/*
 * Checks values bound for Bullet for NaN and infinity, and extracts a rotation from a matrix that
 * may carry scale. is_finite tests all 16 matrix entries. The accept_finite overloads log the
 * refused key before returning false. rotation_of strips each axis's scale before converting the
 * basis to a quaternion.
 */
#include "engine/physics/physics_values.h"

#include "engine/log/log.h"

namespace ae {

bool is_finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) return false;
        }
    }
    return true;
}

bool accept_finite(float value, const char* key) {
    if (std::isfinite(value)) return true;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %s refused: not a finite value\n", key);
    return false;
}

bool accept_finite(const ARVec3& value, const char* key) {
    if (is_finite(value)) return true;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %s refused: not a finite value\n", key);
    return false;
}

bool rotation_of(const glm::mat4& matrix, glm::quat& rotation) {
    if (!is_finite(matrix)) return false;
    glm::mat3 basis(matrix);
    for (int c = 0; c < 3; ++c) {
        const float length = glm::length(basis[c]);
        // Rejects zero or near-zero scale: a column shorter than 1e-6 has no direction to keep.
        // Example: a column (2, 0, 0) passes and becomes (1, 0, 0).
        if (!(length > 1e-6f)) return false;
        basis[c] /= length;
    }
    // Normalised again so that rounding in quat_cast still yields a unit quaternion.
    rotation = glm::normalize(glm::quat_cast(basis));
    return true;
}

}  // namespace ae
