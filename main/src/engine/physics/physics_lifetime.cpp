#include "engine/physics/physics_lifetime.h"

#include <atomic>

namespace ae {

namespace {

// Bodies are made and freed on the render and the IO thread.
std::atomic<PhysicsLifetimeWatcher>& watcher() {
    static std::atomic<PhysicsLifetimeWatcher> s_watcher{nullptr};
    return s_watcher;
}

}  // namespace

void set_physics_lifetime_watcher(PhysicsLifetimeWatcher next) { watcher().store(next); }

void note_physics_lifetime(const void* object, PhysicsObjectKind kind, bool alive) {
    if (PhysicsLifetimeWatcher current = watcher().load()) current(object, kind, alive);
}

}  // namespace ae
