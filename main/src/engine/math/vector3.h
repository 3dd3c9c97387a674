// A three-float value handed to shaders; zero when default-made.
#pragma once

namespace ae {

struct Vector3 {
    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

}  // namespace ae
