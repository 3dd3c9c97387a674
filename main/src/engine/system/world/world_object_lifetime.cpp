/*
 * Forwards the watcher and every note to LifetimeWatch for WorldObjectKind, which stores and calls
 * the watcher.
 */
#include "engine/system/world/world_object_lifetime.h"

#include "engine/base/utils/lifetime_watch.h"

namespace ae {

void set_world_object_lifetime_watcher(WorldObjectLifetimeWatcher next) { LifetimeWatch<WorldObjectKind>::set(next); }

void note_world_object_lifetime(const void* object, WorldObjectKind kind, bool alive) {
    LifetimeWatch<WorldObjectKind>::note(object, kind, alive);
}

}  // namespace ae
