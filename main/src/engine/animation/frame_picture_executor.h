// Plays an image sequence on an entity through its frame picture component: the record's numbers
// and frame path configure the component when the action runs, every frame advances it by the
// elapsed time, and the action finishes when the component has played its repeats. An entity
// without the component does not take the action.
#pragma once

#include <cstdint>

#include "engine/animation/base_executor.h"

namespace ae {

class FramePictureComponent;

class FramePictureExecutor : public BaseExecutor {
public:
    uint32_t setup(std::unique_ptr<ExecutorParam> param) override;
    void run(uint32_t id) override;
    void update(uint32_t id, uint32_t elapsed_ms) override;
    void finish(uint32_t id) override;
    void stop(uint32_t id) override;
    void resume(uint32_t id) override;
    void pause(uint32_t id) override;
    void reset(uint32_t id) override;
    // Shows frame n and holds there; numbers outside the sequence are ignored by the component.
    void jump(uint32_t n) override;

private:
    // The entity's own component, which lives as long as the entity and so as long as its queue.
    FramePictureComponent* _component = nullptr;
};

}  // namespace ae
