#include "engine/base/math/ar_vec4.h"

#include <cmath>

namespace ae {

float ARVec4::length() const { return std::sqrt(dot(*this)); }

ARVec4 ARVec4::normalize() const {
    const float inverse = 1.0f / length();
    return {x * inverse, y * inverse, z * inverse, w * inverse};
}

}  // namespace ae
