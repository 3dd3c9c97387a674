// The easing curves that shape blend weights of cross-fading actions: kinds 1 to 13, any other
// kind is the identity. The result is always clamped to [0, 1] (a NaN becomes 1).
#pragma once

#include <cstdint>

namespace ae {

float ease(int32_t kind, float x);

}  // namespace ae
