// Plays baked vertex animations: every frame it moves a time shared by all the records of the
// entity's render data on and writes each record's normalised frame; a cycle ends when a record
// wraps (or at once when the data has no record). Unlike the clip kinds, a repeat count of 0 ends
// the animation at its first frame.
#pragma once

#include <cstdint>

#include "engine/animation/base_executor.h"
#include "engine/animation/vertex_animation_frames.h"

namespace ae {

class VertexAnimationExecutor : public BaseExecutor {
public:
    // The render data stays its owner's and must outlive the executor.
    explicit VertexAnimationExecutor(VertexAnimationGroups* groups) : _groups(groups) {}

    uint32_t setup(std::unique_ptr<ExecutorParam> param) override;
    void update(uint32_t id, uint32_t elapsed_ms) override;
    void stop(uint32_t id) override;

private:
    // True when some record wrapped, or a primitive without a record ended the walk.
    bool advance(float step);

    int32_t _remaining_cycles = 1;
    float _current_time = 0.0f;
    VertexAnimationGroups* _groups;
};

}  // namespace ae
