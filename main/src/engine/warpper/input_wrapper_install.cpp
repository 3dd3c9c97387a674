// Enters the scene's input controller and its parts into the live-wrapper table while they live,
// so that the input bindings refuse a handle a script kept after its scene went. Installed when
// the library loads; input sits below and names no wrapper.
#include "engine/input/input_lifetime.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

namespace {

constexpr WrapperKind kWrapperKinds[] = {
    WrapperKind::InputController, WrapperKind::TouchController, WrapperKind::GestureController,
    WrapperKind::RayCaster,       WrapperKind::Joystick,
};

void track_input_object(const void* object, InputObjectKind kind, bool alive) {
    if (!alive) {
        leave_live_wrapper(object);
        return;
    }
    enter_live_wrapper(object, kWrapperKinds[static_cast<int>(kind)]);
}

[[maybe_unused]] const bool s_installed = [] {
    InputLifetime::set(&track_input_object);
    return true;
}();

}  // namespace

}  // namespace ae
