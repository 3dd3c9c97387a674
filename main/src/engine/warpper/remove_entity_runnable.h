// One deletion job of a script scene: the entities removed in the frames since the last job,
// deleted on the IO thread so that releasing their GL resources does not stall the frame. By the
// time a job is posted nothing in the scene reaches its entities any more (they left the world
// scene, their components left their systems and their node wrappers are gone), so the job only
// ever touches its own list. Whichever of run, cancel and the destructor comes first deletes them.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/bridge/runnable.h"

namespace ae {

class Entity;

class RemoveEntityRunnable : public Runnable {
public:
    explicit RemoveEntityRunnable(std::vector<std::unique_ptr<Entity>> entities);
    ~RemoveEntityRunnable() override;

    void run() override { release(); }
    void cancel() override { release(); }
    // True once the entities are deleted.
    bool is_done();

private:
    void release();

    std::mutex _mutex;
    bool _done = false;
    std::vector<std::unique_ptr<Entity>> _entities;
};

}  // namespace ae
