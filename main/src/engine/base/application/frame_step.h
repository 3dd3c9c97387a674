// How a frame's delta in milliseconds becomes the two values the scene work takes: the rate x
// given to the world passes (1/d, as a float) and the whole milliseconds n given to the script
// update, recomputed from x. The round trip through the float is deliberate: scripts have always
// seen n = 32 for a 33 ms frame, and cases are tuned to it.
#pragma once

#include <cstdint>

namespace ae {

struct FrameStep {
    float rate;
    int milliseconds;
};

// d must not be 0.
inline FrameStep frame_step_from_delta(uint32_t d) {
    const float x = static_cast<float>(1.0 / static_cast<double>(d));
    return {x, static_cast<int>(1.0 / static_cast<double>(x))};
}

}  // namespace ae
