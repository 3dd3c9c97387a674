/*
 * Builds animation records, either from a script's values or as a copy of another record's
 * animation settings and conflict codes.
 */
#include "engine/animation/animation_param.h"

namespace ae {

AnimationParam::AnimationParam(int32_t repeat_count, int32_t start, int32_t end, const std::string& take_name,
                               int32_t blend_type, float speed, float blend_time)
    : _speed(speed),
      _repeat_count(repeat_count),
      _start(start),
      _end(end),
      take_name(take_name),
      blend_time(blend_time),
      blend_type(blend_type) {
    // These action-info fields are set to zero here, whatever the base gave them; a caller that
    // wants conflict codes or a delay sets them after construction.
    action_info.forward_logic = 0;
    action_info.backward_logic = 0;
    action_info.start_delay = 0;
}

AnimationParam::AnimationParam(const AnimationParam& other)
    : ExecutorParam(),
      _speed(other._speed),
      _repeat_count(other._repeat_count),
      _start(other._start),
      _end(other._end),
      take_name(other.take_name),
      _name(other._name),
      blend_time(other.blend_time),
      blend_type(other.blend_type) {
    // Only these two action-info fields are copied, so the caller still sets the node name and id
    // before setup can find the entity.
    action_info.forward_logic = other.action_info.forward_logic;
    action_info.backward_logic = other.action_info.backward_logic;
}

}  // namespace ae
