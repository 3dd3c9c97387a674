// Plays motions (translate, rotate, scale, fade) on an entity: the record's motion is attached when
// the executor runs, advanced every frame, and the executor finishes when all its motions are done.
// The action's identity comes from the motion's parameter block, not the record's.
#pragma once

#include <cstdint>
#include <map>

#include "engine/animation/base_executor.h"

namespace ae {

class AnimationMotion;

class RigidAnimationExecutor : public BaseExecutor {
public:
    uint32_t setup(std::unique_ptr<ExecutorParam> param) override;
    void run(uint32_t id) override;
    void update(uint32_t id, uint32_t elapsed_ms) override;
    void finish(uint32_t id) override;
    void stop(uint32_t id) override;
    void resume(uint32_t id) override;
    void pause(uint32_t id) override;

    // Attaches the motion to the entity and keeps it under the id unless the id is taken; the
    // motion stays its owner's.
    void add_motion(uint32_t id, AnimationMotion* motion);

private:
    std::map<uint32_t, AnimationMotion*> _motions;
};

}  // namespace ae
