/*
 * Drives baked vertex animations. setup adopts the record, takes its repeat count, joins the queue
 * and resets every frame. update turns the elapsed time into a step and lets advance write the
 * frames, counting down one cycle per wrap.
 */
#include "engine/animation/vertex_animation_executor.h"

#include <cmath>

#include "engine/animation/animation_param.h"

namespace ae {

uint32_t VertexAnimationExecutor::setup(std::unique_ptr<ExecutorParam> param) {
    auto* record = dynamic_cast<AnimationParam*>(param.get());
    if (!record) return 0;
    _remaining_cycles = record->_repeat_count;
    adopt(std::move(param), record->action_info);
    // The insert may already have ended the action and deleted it: the groups are reset through
    // a copy of the pointer.
    VertexAnimationGroups* groups = _groups;
    const uint32_t id = join_queue();
    // With no id or no render data, the frames are not reset.
    if (!id || !groups) return id;
    for (auto& group : *groups) {
        for (VertexAnimationRecord* vertex : group) {
            // A null record stops the reset for all later records.
            if (!vertex) return id;
            vertex->normalised_frame = 0.0f;
        }
    }
    return id;
}

void VertexAnimationExecutor::update(uint32_t id, uint32_t elapsed_ms) {
    if (elapsed_ms == 0 || !get_param()) return;
    // A repeat count of 0 finishes on the first update with time elapsed.
    if (_remaining_cycles == 0) {
        finish(id);
        return;
    }
    // The step is 1000 divided by the elapsed milliseconds: 20 ms gives 50.
    const float step = float(1000.0 / double(elapsed_ms));
    // A negative count is never decremented, so that animation only ends when stopped.
    if (advance(step) && _remaining_cycles > 0) --_remaining_cycles;
}

// A record without frames or without a frame duration shows frame 0.
bool VertexAnimationExecutor::advance(float step) {
    if (!_groups) return true;
    bool wrapped = false;
    for (auto& group : *_groups) {
        for (VertexAnimationRecord* vertex : group) {
            if (!vertex) return true;
            const float count = vertex->frame_count;
            const float duration = vertex->frame_duration;
            const float total = count * duration;
            bool wrap = false;
            if (_current_time > total) {
                wrap = true;
                _current_time = total;
            }
            float index = 0.0f;
            // With 10 frames of 100, a time of 250 gives ceil(2.5) = 3, capped at 9, and a
            // normalised frame of 0.3.
            if (count >= 1.0f && duration > 0.0f) index = std::fmin(std::ceil(_current_time / duration), count - 1.0f);
            vertex->normalised_frame = count >= 1.0f ? index / count : 0.0f;
            // The time is shared, so each record it passes advances it by one step.
            _current_time = wrap ? 0.0f : _current_time + step;
            wrapped = wrapped || wrap;
        }
    }
    return wrapped;
}

void VertexAnimationExecutor::stop(uint32_t id) {
    BaseExecutor::stop(id);
    // Stopping also reports completion with the current result.
    notify_completion(id, get_result());
}

}  // namespace ae
