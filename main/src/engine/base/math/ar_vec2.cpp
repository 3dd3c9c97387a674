#include "engine/base/math/ar_vec2.h"

#include <cmath>

namespace ae {

float ARVec2::length() const { return std::sqrt(dot(*this)); }

// Multiplying by the reciprocal rather than dividing keeps the results bit-identical with the
// other vector types; a zero vector gives NaN on purpose, callers test all_zero first.
ARVec2 ARVec2::normalize() const {
    const float inverse = 1.0f / length();
    return {x * inverse, y * inverse};
}

}  // namespace ae
