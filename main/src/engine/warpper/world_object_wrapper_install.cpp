// Enters entities and components into the live-wrapper table while they live, so that the scene
// bindings refuse a handle a script kept after `remove_component` or its entity's removal.
// Installed when the library loads; the world sits below and names no wrapper.
#include "engine/system/world/world_object_lifetime.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

namespace {

void track_world_object(const void* object, WorldObjectKind kind, bool alive) {
    if (!alive) {
        leave_live_wrapper(object);
        return;
    }
    enter_live_wrapper(object, kind == WorldObjectKind::Entity ? WrapperKind::Entity : WrapperKind::Component);
}

[[maybe_unused]] const bool s_installed = [] {
    set_world_object_lifetime_watcher(&track_world_object);
    return true;
}();

}  // namespace

}  // namespace ae
