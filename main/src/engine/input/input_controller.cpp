#include "engine/input/input_controller.h"

#include "engine/input/button.h"
#include "engine/input/gesture_controller.h"
#include "engine/input/joystick.h"
#include "engine/input/ray_caster.h"

namespace ae {

namespace {

template <typename T>
T* find_by_name(const std::vector<std::unique_ptr<T>>& list, const std::string& name) {
    for (const auto& item : list) {
        if (item->get_name() == name) return item.get();
    }
    return nullptr;
}

}  // namespace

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

void InputController::add_joystick(std::unique_ptr<Joystick> joystick) {
    if (joystick) _joysticks.push_back(std::move(joystick));
}

void InputController::add_button(std::unique_ptr<Button> button) {
    if (button) _buttons.push_back(std::move(button));
}

Joystick* InputController::get_joystick_by_name(const std::string& name) const { return find_by_name(_joysticks, name); }

Button* InputController::get_button_by_name(const std::string& name) const { return find_by_name(_buttons, name); }

}  // namespace ae
