#include "engine/system/world/world_object_lifetime.h"

#include <atomic>

namespace ae {

namespace {

// Entities and components are made and freed on the render and the IO thread.
std::atomic<WorldObjectLifetimeWatcher>& watcher() {
    static std::atomic<WorldObjectLifetimeWatcher> s_watcher{nullptr};
    return s_watcher;
}

}  // namespace

void set_world_object_lifetime_watcher(WorldObjectLifetimeWatcher next) { watcher().store(next); }

void note_world_object_lifetime(const void* object, WorldObjectKind kind, bool alive) {
    if (WorldObjectLifetimeWatcher current = watcher().load()) current(object, kind, alive);
}

}  // namespace ae
