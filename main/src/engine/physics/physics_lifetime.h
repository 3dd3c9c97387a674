// Scripts keep worlds and bodies past their owners (a body goes with its entity, possibly on the
// IO thread; a world goes with its scene). The scripting side, which sits above physics, installs
// a watcher when the library loads and is told of every world and body made and freed, so that a
// script's stale handle can be refused instead of read.
#pragma once

namespace ae {

enum class PhysicsObjectKind : int {
    World = 0,
    Body = 1,
};

using PhysicsLifetimeWatcher = void (*)(const void* object, PhysicsObjectKind kind, bool alive);

// Replaces the watcher; null stops the notes.
void set_physics_lifetime_watcher(PhysicsLifetimeWatcher watcher);
// Called by the constructors (alive) and destructors of worlds and bodies.
void note_physics_lifetime(const void* object, PhysicsObjectKind kind, bool alive);

}  // namespace ae
