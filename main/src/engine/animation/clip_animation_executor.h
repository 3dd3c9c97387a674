// Plays a named clip of the entity's animation clips over a frame range, for a number of cycles or
// without end, sampling it every frame; the glTF kind samples node channels, the blend-shape kind
// morph weights. Its blend weight is the weight the samples are applied with.
#pragma once

#include <cstdint>
#include <string>

#include "engine/animation/base_executor.h"

namespace ae {

class AnimationClips;

class ClipAnimationExecutor : public BaseExecutor {
public:
    // The clips stay their owner's and must outlive the executor.
    explicit ClipAnimationExecutor(AnimationClips* clips) : _clips(clips) {}

    uint32_t setup(std::unique_ptr<ExecutorParam> param) override;
    void update(uint32_t id, uint32_t elapsed_ms) override;
    void stop(uint32_t id) override;
    void set_weight(float weight) override;

    float get_current_time() const { return _current_time; }

protected:
    virtual void sample(AnimationClips& clips, const std::string& clip, float time) = 0;

private:
    int32_t _remaining_cycles = 1;
    int32_t _time_divisor = 1000;
    float _current_time = 0.0f;
    float _start_time = 0.0f;
    float _end_time = 0.0f;
    std::string _clip;
    AnimationClips* _clips;
};

class GLTFAnimationExecutor : public ClipAnimationExecutor {
public:
    using ClipAnimationExecutor::ClipAnimationExecutor;

protected:
    void sample(AnimationClips& clips, const std::string& clip, float time) override;
};

class BsAnimationExecutor : public ClipAnimationExecutor {
public:
    using ClipAnimationExecutor::ClipAnimationExecutor;

protected:
    void sample(AnimationClips& clips, const std::string& clip, float time) override;
};

}  // namespace ae
