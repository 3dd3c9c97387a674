// Plays the node animation of a POD model between two frames, for a number of cycles or without
// end, by setting its render component's animation time every frame.
#pragma once

#include <cstdint>

#include "engine/animation/base_executor.h"

namespace ae {

class PodFrames;

class PodAnimationExecutor : public BaseExecutor {
public:
    // A model whose file gives no frame rate plays at this one.
    static constexpr uint32_t k_default_frame_rate = 30;

    // The frames stay their owner's and must outlive the executor.
    explicit PodAnimationExecutor(PodFrames* frames) : _frames(frames) {}

    uint32_t setup(std::unique_ptr<ExecutorParam> param) override;
    void update(uint32_t id, uint32_t elapsed_ms) override;
    void stop(uint32_t id) override;

    float get_current_frame() const { return _current_frame; }
    int32_t get_start_frame() const { return _start_frame; }
    int32_t get_end_frame() const { return _end_frame; }

private:
    int32_t _remaining_cycles = 1;
    float _current_frame = 0.0f;
    int32_t _start_frame = 0;
    int32_t _end_frame = 0;
    PodFrames* _frames;
};

}  // namespace ae
