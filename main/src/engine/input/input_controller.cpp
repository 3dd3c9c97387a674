#include "engine/input/input_controller.h"

#include "engine/input/gesture_controller.h"
#include "engine/input/ray_caster.h"

namespace ae {

InputController::InputController(Scene* scene) : _scene(scene) {}

InputController::~InputController() = default;

// Touch handling of the scene comes with the touch controller; until then touches are counted.
void InputController::on_touch(const TouchEvent* event) {
    if (event) ++_touch_count;
}

void InputController::on_gesture(const GestureEvent* event) {
    if (!event) return;
    ++_gesture_count;
    get_gesture_controller()->on_gesture(event);
}

GestureController* InputController::get_gesture_controller() {
    _make_objects();
    return _gesture_controller.get();
}

RayCaster* InputController::get_ray_caster() {
    _make_objects();
    return _ray_caster.get();
}

void InputController::_make_objects() {
    if (_gesture_controller) return;
    _ray_caster = std::make_unique<RayCaster>(_scene);
    _gesture_controller = std::make_unique<GestureController>(_scene, _ray_caster.get());
}

}  // namespace ae
