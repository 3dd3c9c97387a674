// What the vertex-animation executor drives: the entity's mesh render data as groups of
// primitives, each primitive with the vertex-animation record of its material or none (null).
// A record gives the frame count and the duration of a frame and takes the normalised frame the
// vertex shader picks its baked positions by.
#pragma once

#include <vector>

namespace ae {

struct VertexAnimationRecord {
    float frame_count = 0.0f;
    float frame_duration = 0.0f;
    float normalised_frame = 0.0f;
};

using VertexAnimationGroups = std::vector<std::vector<VertexAnimationRecord*>>;

}  // namespace ae
