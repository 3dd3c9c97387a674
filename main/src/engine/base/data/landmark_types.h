// Value types of tracked faces as the landmark store keeps them.
#pragma once

#include <array>
#include <vector>

namespace ae {

// A landmark in frame pixels.
struct FacePoint3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// x, y, width, height, angle.
using FaceBox = std::array<float, 5>;
// Sixteen floats in memory order.
using FaceMatrix44 = std::array<float, 16>;

// Per face.
using FaceLandmarkLists = std::vector<std::vector<FacePoint3>>;
using FacePoseList = std::vector<FaceMatrix44>;

}  // namespace ae
