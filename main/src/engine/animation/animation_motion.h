// A timed change of one property of one entity (position, rotation, scale, opacity). The base
// holds the timing: a start offset, a duration, a direction, repeat cycles that restart or
// ping-pong, and the interpolater that shapes the progress; each motion turns a progress in [0, 1]
// into its property's value.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/action_info.h"
#include "engine/animation/interpolater.h"

namespace ae {

class Entity;

struct MotionParam {
    static constexpr int32_t k_playing = 1;
    static constexpr int32_t k_paused = 2;
    static constexpr int32_t k_done = 4;
    static constexpr int32_t k_ping_pong = 1;

    int64_t start_offset = 0;  // ms of each cycle in which nothing is applied
    int64_t duration = 1000;   // ms of one cycle
    int32_t repeat_count = 0;  // cycles; negative: without end; 0 and 1: one
    bool forward = true;
    int32_t motion_state = k_playing;
    ActionInfo action_info;
    int32_t interpolation_type = Interpolater::k_linear;
    int32_t repeat_mode = 0;
    int64_t elapsed = 0;  // ms since the start of the cycle, start offset included
    int32_t cycles_done = 0;
    Entity* entity = nullptr;
};

class AnimationMotion {
public:
    AnimationMotion() = default;
    virtual ~AnimationMotion() = default;
    AnimationMotion(const AnimationMotion&) = delete;
    AnimationMotion& operator=(const AnimationMotion&) = delete;

    // Creators fill it after construction; the interpolation type is read at each update.
    MotionParam& get_motion_param() { return _param; }
    const MotionParam& get_motion_param() const { return _param; }

    void attach(Entity* entity);
    void update(int32_t elapsed_ms);
    // Progress 0 is the start value, 1 the end value; above 1 nothing is written.
    virtual void apply(float progress) {}

    void halt() { _param.motion_state = MotionParam::k_done; }
    void pause() { _param.motion_state = MotionParam::k_paused; }
    bool resume();
    bool is_done() const { return _param.motion_state == MotionParam::k_done; }
    void reset();

protected:
    // Called by attach: captures what the motion is relative to.
    virtual void bind(Entity* entity) {}
    // Between restarted cycles: back to the start value.
    virtual void restore() {}
    Entity* entity() const { return _param.entity; }

private:
    void apply_shaped(float linear);

    MotionParam _param;
    int32_t _interpolater_type = -1;
    std::unique_ptr<Interpolater> _interpolater;
};

}  // namespace ae
