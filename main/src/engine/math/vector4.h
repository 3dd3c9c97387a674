// A four-float value handed to shaders; zero when default-made.
#pragma once

namespace ae {

struct Vector4 {
    Vector4() = default;
    Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

}  // namespace ae
