// Scripts keep entities and components past their life (a component goes with `remove_component`
// or its entity, an entity with its scene, possibly on the IO thread). The scripting side, which
// sits above the world, installs a watcher when the library loads and is told of every entity and
// component made and freed, so that a script's stale handle can be refused instead of read.
#pragma once

namespace ae {

enum class WorldObjectKind : int {
    Entity = 0,
    Component = 1,
};

using WorldObjectLifetimeWatcher = void (*)(const void* object, WorldObjectKind kind, bool alive);

// Replaces the watcher; null stops the notes.
void set_world_object_lifetime_watcher(WorldObjectLifetimeWatcher watcher);
// Called by the constructors (alive) and destructors of entities and components.
void note_world_object_lifetime(const void* object, WorldObjectKind kind, bool alive);

}  // namespace ae
