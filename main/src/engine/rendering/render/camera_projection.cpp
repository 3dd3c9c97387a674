/*
 * Builds an OpenGL-style projection (clip depth -1..1), indexed as glm does, column first.
 */
#include "engine/rendering/render/camera_projection.h"

#include <cmath>

namespace ae {

glm::mat4 camera_projection(uint8_t projection_type, const std::array<float, 6>& values, float aspect) {
    glm::mat4 m(0.0f);
    if (projection_type != 0) {
        const float left = values[0], right = values[1], bottom = values[2], top = values[3];
        const float near = values[4], far = values[5];
        m[0][0] = 2.0f / (right - left);
        m[1][1] = 2.0f / (top - bottom);
        m[2][2] = -2.0f / (far - near);
        m[3][0] = -(right + left) / (right - left);
        m[3][1] = -(top + bottom) / (top - bottom);
        m[3][2] = -(far + near) / (far - near);
        m[3][3] = 1.0f;
        return m;
    }
    // Tangent of half the field of view after converting degrees to radians; 90 degrees gives f =
    // 1. Values 3 to 5 are unused here.
    const float f = std::tan(values[0] * 0.017453292f * 0.5f);
    const float near = values[1], far = values[2];
    m[0][0] = 1.0f / (aspect * f);
    m[1][1] = 1.0f / f;
    m[2][2] = -(far + near) / (far - near);
    // Moves -z into w for the perspective divide.
    m[2][3] = -1.0f;
    m[3][2] = -2.0f * near * far / (far - near);
    return m;
}

}  // namespace ae
