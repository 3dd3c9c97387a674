// Starts a motion: the record owns it until the executor is done with both.
#pragma once

#include <memory>

#include "engine/animation/animation_motion.h"
#include "engine/animation/executor_param.h"

namespace ae {

class RigidAnimationParam : public ExecutorParam {
public:
    explicit RigidAnimationParam(std::unique_ptr<AnimationMotion> motion) : motion(std::move(motion)) {}

    std::unique_ptr<AnimationMotion> motion;
};

}  // namespace ae
