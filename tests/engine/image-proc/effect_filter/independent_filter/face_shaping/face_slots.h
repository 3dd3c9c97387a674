// One synthetic face's 39 warp slots, shared by the shader and the filter tests.
#pragma once

#include <vector>

namespace ae {
namespace test {

// One face's 39 slots about its nose centre, in texture coordinates; the face spans most of the frame
// so that its eye scale moves pixels by several levels.
inline std::vector<float> face_slots(float nose_x, float nose_y) {
    const float offsets[39][2] = {
        {-0.25f, 0.0f},   {0.0f, -0.3f},    {0.25f, 0.0f},    {0.0f, 0.0f},     {-0.1f, 0.12f},   {0.1f, 0.12f},
        {-0.07f, -0.12f}, {0.07f, -0.12f},  {-0.15f, -0.22f}, {0.15f, -0.22f},  {-0.22f, -0.12f}, {0.22f, -0.12f},
        {0.02f, 0.08f},   {0.03f, 0.04f},   {0.04f, 0.0f},    {0.05f, -0.04f},  {-0.02f, 0.08f},  {-0.03f, 0.04f},
        {-0.04f, 0.0f},   {-0.05f, -0.04f}, {-0.1f, 0.2f},    {0.1f, 0.2f},     {0.05f, 0.12f},   {0.15f, 0.12f},
        {-0.05f, 0.12f},  {-0.15f, 0.12f},  {0.04f, 0.19f},   {0.16f, 0.19f},   {-0.04f, 0.19f},  {-0.16f, 0.19f},
        {0.0f, -0.1f},    {0.0f, -0.14f},   {0.0f, -0.04f},   {-0.24f, 0.08f},  {0.24f, 0.08f},   {-0.2f, -0.06f},
        {0.2f, -0.06f},   {-0.08f, -0.27f}, {0.08f, -0.27f},
    };
    std::vector<float> slots;
    for (const auto& offset : offsets) slots.insert(slots.end(), {nose_x + 2.0f * offset[0], nose_y + 2.0f * offset[1]});
    return slots;
}

}  // namespace test
}  // namespace ae
