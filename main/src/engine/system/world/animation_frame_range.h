// A named range of frames of an entity's animation, as a scene description lists them: what a
// script plays by name.
#pragma once

#include <cstdint>
#include <string>

namespace ae {

struct AnimationFrameRange {
    std::string name;
    int32_t start_frame = 0;
    int32_t end_frame = 0;
};

}  // namespace ae
