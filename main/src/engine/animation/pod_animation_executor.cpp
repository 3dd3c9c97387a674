/*
 * Steps a POD model's animation as an action. setup checks the frame count and clamps the record's
 * start and end frames. update moves a fractional frame on by speed times elapsed over frame rate,
 * poses the model there, and wraps or finishes once the frame passes the end. stop reports
 * completion with the base result.
 */
#include "engine/animation/pod_animation_executor.h"

#include <cmath>

#include "engine/animation/animation_param.h"
#include "engine/animation/pod_frames.h"
#include "engine/log/log.h"

namespace ae {

namespace {
// Frame numbers far beyond any model's count, where a float still converts to int.
constexpr float k_frame_limit = 1.0e9f;
}  // namespace

uint32_t PodAnimationExecutor::setup(std::unique_ptr<ExecutorParam> param) {
    auto* record = dynamic_cast<AnimationParam*>(param.get());
    if (!record) return 0;
    const uint32_t count = _frames ? _frames->get_frame_count() : 0;
    // The last frame that can be played is count - 2, so at least two frames are needed.
    if (count < 2 || count > uint32_t(k_frame_limit)) {
        print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "a POD animation needs 2 to 10^9 frames, not %u", count);
        return 0;
    }
    _remaining_cycles = record->_repeat_count;
    adopt(std::move(param), record->action_info);
    const int32_t last = int32_t(count) - 2;
    // With 50 frames last is 48; an _end of 0 or 60 becomes 48, while 20 stays 20.
    _end_frame = record->_end >= 1 && record->_end <= last ? record->_end : last;
    // A start below 0 or past the end frame becomes 0; a start of 30 with end 20 gives 0.
    _start_frame = record->_start < 0 || record->_start > _end_frame ? 0 : record->_start;
    _current_frame = float(_start_frame);
    return join_queue();
}

void PodAnimationExecutor::update(uint32_t id, uint32_t elapsed_ms) {
    auto* record = static_cast<AnimationParam*>(get_param());
    if (elapsed_ms == 0 || !record) return;
    const uint32_t rate = _frames->get_frame_rate() ? _frames->get_frame_rate() : k_default_frame_rate;
    // Speed 1 and 33 ms at 30 fps add 33 / 30 = 1.1 frames.
    _current_frame += record->_speed * float(elapsed_ms) / float(rate);
    // A speed that is not a number, or one that runs the frame out of range, starts over.
    if (!(std::fabs(_current_frame) < k_frame_limit)) _current_frame = float(_start_frame);
    const int32_t whole = int32_t(_current_frame);
    const float time_per_frame = _frames->get_time_per_frame();
    if (whole <= _end_frame) {
        // On the end frame the fraction is dropped, so the pose never goes past the end frame.
        _frames->set_current_time((whole == _end_frame ? float(whole) : _current_frame) * time_per_frame);
        return;
    }
    // A repeat count of 0 loops without end, and so does a negative one, since its counter is
    // never above 0. A count of 3 finishes on the third pass over the end.
    if (record->_repeat_count != 0 && _remaining_cycles > 0 && --_remaining_cycles == 0) {
        finish(id);
        return;
    }
    const int32_t span = _end_frame - _start_frame + 1;
    // The frame wraps into the span and its fraction is dropped; start 0, end 48 and frame 49.7
    // give int(49.7) % 49 = 0.
    _current_frame = float(int32_t(_current_frame - float(_start_frame)) % span + _start_frame);
    _frames->set_current_time(time_per_frame * _current_frame);
}

void PodAnimationExecutor::stop(uint32_t id) {
    BaseExecutor::stop(id);
    notify_completion(id, get_result());
}

}  // namespace ae
