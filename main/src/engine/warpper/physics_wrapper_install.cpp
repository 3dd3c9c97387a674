// Enters physics worlds and bodies into the live-wrapper table while they live, so that the
// physics bindings refuse a handle a script kept after its body or world went. Installed when the
// library loads; physics sits below and names no wrapper.
#include "engine/physics/physics_lifetime.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

namespace {

void track_physics_object(const void* object, PhysicsObjectKind kind, bool alive) {
    if (!alive) {
        leave_live_wrapper(object);
        return;
    }
    enter_live_wrapper(object, kind == PhysicsObjectKind::World ? WrapperKind::PhysicsWorld : WrapperKind::PhysicsBody);
}

[[maybe_unused]] const bool s_installed = [] {
    set_physics_lifetime_watcher(&track_physics_object);
    return true;
}();

}  // namespace

}  // namespace ae
