/*
 * Sets a clip executor up from an animation record, then advances its clip time every frame,
 * wrapping to the range start for each cycle and finishing after the counted cycles; the two kinds
 * differ only in which channels a sample drives.
 */
#include "engine/animation/clip_animation_executor.h"

#include "engine/animation/animation_clips.h"
#include "engine/animation/animation_param.h"
#include "engine/log/log.h"

namespace ae {

uint32_t ClipAnimationExecutor::setup(std::unique_ptr<ExecutorParam> param) {
    auto* record = dynamic_cast<AnimationParam*>(param.get());
    if (!record) return 0;
    _clip = record->take_name;
    if (!_clips || _clips->get_clip_key_count(_clip) < 2) {
        print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "no clip %s with two keys to play", _clip.c_str());
        return 0;
    }
    _remaining_cycles = record->_repeat_count;
    // record is still valid after the move, because adopt keeps the same object in _param.
    adopt(std::move(param), record->action_info);
    // Frames become seconds, and -1 means the whole clip: with end -1 and a 2.5 s clip, _end_time
    // is 2.5 and _start_time is 0.
    _end_time = record->_end >= 0 ? _clips->frame_to_time(_clip, record->_end) : _clips->get_clip_duration(_clip);
    _start_time = record->_start >= 0 ? _clips->frame_to_time(_clip, record->_start) : 0.0f;
    _current_time = _start_time;
    set_blend_time(record->blend_time);
    set_blend_type(record->blend_type);
    // Must come last, since the queue may delete this executor during the insert.
    return join_queue();
}

void ClipAnimationExecutor::update(uint32_t id, uint32_t elapsed_ms) {
    auto* record = static_cast<AnimationParam*>(get_param());
    if (elapsed_ms == 0 || !record) return;
    // Speed scales real time: at speed 2, a 16 ms frame moves the clip 0.032 s.
    const float t = _current_time + record->_speed * float(elapsed_ms) / float(_time_divisor);
    _current_time = t;
    if (t <= _end_time) {
        sample(*_clips, _clip, t);
        return;
    }
    // A negative count never reaches 0; it is left alone rather than counted down past the
    // smallest int.
    if (record->_repeat_count != 0 && _remaining_cycles > 0 && --_remaining_cycles == 0) {
        // With a count of 2, the first end takes the count to 1 and wraps; the second takes it to
        // 0 here and finishes.
        sample(*_clips, _clip, t);
        finish(id);
        return;
    }
    // Counts of 0 or less never finish; the overshoot past the end is dropped.
    _current_time = _start_time;
    sample(*_clips, _clip, _start_time);
}

void ClipAnimationExecutor::stop(uint32_t id) {
    BaseExecutor::stop(id);
    notify_completion(id, get_result());
}

void ClipAnimationExecutor::set_weight(float weight) {
    BaseExecutor::set_weight(weight);
    if (_clips) _clips->set_blend_weight(weight);
}

void GLTFAnimationExecutor::sample(AnimationClips& clips, const std::string& clip, float time) {
    clips.apply_node_clip(clip, time);
}

void BsAnimationExecutor::sample(AnimationClips& clips, const std::string& clip, float time) {
    clips.apply_blend_shape_clip(clip, time);
}

}  // namespace ae
