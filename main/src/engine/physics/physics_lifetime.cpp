/*
 * Forwards the watcher and each creation or destruction note to LifetimeWatch specialised on
 * PhysicsObjectKind.
 */
#include "engine/physics/physics_lifetime.h"

#include "engine/base/utils/lifetime_watch.h"

namespace ae {

void set_physics_lifetime_watcher(PhysicsLifetimeWatcher next) { LifetimeWatch<PhysicsObjectKind>::set(next); }

void note_physics_lifetime(const void* object, PhysicsObjectKind kind, bool alive) {
    LifetimeWatch<PhysicsObjectKind>::note(object, kind, alive);
}

}  // namespace ae
