/*
 * Deletes the held entities at most once: release sets _done under the mutex before clearing, so
 * whichever of run, cancel and the destructor comes later returns at once.
 */
#include "engine/warpper/remove_entity_runnable.h"

#include "engine/system/world/entity.h"

namespace ae {

RemoveEntityRunnable::RemoveEntityRunnable(std::vector<std::unique_ptr<Entity>> entities)
    : _entities(std::move(entities)) {}

RemoveEntityRunnable::~RemoveEntityRunnable() { release(); }

bool RemoveEntityRunnable::is_done() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _done;
}

void RemoveEntityRunnable::release() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_done) return;
    _done = true;
    _entities.clear();
}

}  // namespace ae
