// The record of a clip, POD or vertex animation: speed, cycles, the frame range (-1: not given),
// the clip ("take") to play and the cross-fade it starts with.
#pragma once

#include <cstdint>
#include <string>

#include "engine/animation/executor_param.h"

namespace ae {

class AnimationParam : public ExecutorParam {
public:
    AnimationParam() = default;
    // Also clears the conflict codes and the start delay.
    AnimationParam(int32_t repeat_count, int32_t start, int32_t end, const std::string& take_name, int32_t blend_type,
                   float speed, float blend_time);
    // The animation settings and the conflict codes; not the id, type, start delay or node name.
    AnimationParam(const AnimationParam& other);
    AnimationParam& operator=(const AnimationParam&) = delete;

    float _speed = 1.0f;
    int32_t _repeat_count = 1;  // 0: without end
    int32_t _start = -1;
    int32_t _end = -1;
    std::string take_name;
    std::string _name;
    float blend_time = 0.0f;  // seconds
    int32_t blend_type = 0;   // easing kind
};

}  // namespace ae
