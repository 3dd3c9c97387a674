// A camera's projection from its six values (field of view, near, far ... for a perspective
// camera; left, right, bottom, top, near, far for an orthographic one), column-major.
#pragma once

#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>

namespace ae {

// Type 0 is perspective, with the aspect (width over height) given; any other is orthographic.
glm::mat4 camera_projection(uint8_t projection_type, const std::array<float, 6>& values, float aspect);

}  // namespace ae
