#include "engine/animation/animation_motion.h"

#include <algorithm>

namespace ae {

void AnimationMotion::attach(Entity* entity) {
    _param.entity = entity;
    bind(entity);
}

bool AnimationMotion::resume() {
    if (_param.motion_state != MotionParam::k_paused) return false;
    _param.motion_state = MotionParam::k_playing;
    return true;
}

void AnimationMotion::reset() {
    _param.elapsed = 0;
    _param.cycles_done = 0;
    _param.motion_state = MotionParam::k_playing;
}

// The bounce curve ends a hair above 1 (1.00005) and apply writes nothing above 1, so without the
// clamp a bouncing motion would stop short of its end value.
void AnimationMotion::apply_shaped(float linear) {
    if (!_interpolater || _interpolater_type != _param.interpolation_type) {
        _interpolater_type = _param.interpolation_type;
        _interpolater = std::make_unique<Interpolater>(_interpolater_type);
    }
    apply(std::min(_interpolater->interpolate(linear), 1.0f));
}

void AnimationMotion::update(int32_t elapsed_ms) {
    MotionParam& p = _param;
    if (p.motion_state == MotionParam::k_paused || p.motion_state == MotionParam::k_done) return;
    p.elapsed += elapsed_ms;
    if (p.elapsed < p.start_offset) return;
    if (p.elapsed <= p.duration) {
        // A cycle of no length is over as soon as it starts: it shows its end value.
        const float progress = p.duration > 0 ? float(p.elapsed) / float(p.duration) : 1.0f;
        apply_shaped(p.forward ? progress : 1.0f - progress);
        return;
    }
    apply_shaped(p.forward ? 1.0f : 0.0f);
    if (p.repeat_count < 0 || p.cycles_done < p.repeat_count - 1) {
        ++p.cycles_done;
        p.elapsed = 0;
        if (p.repeat_mode == MotionParam::k_ping_pong) {
            p.forward = !p.forward;
        } else {
            restore();
        }
    } else {
        p.motion_state = MotionParam::k_done;
    }
}

}  // namespace ae
