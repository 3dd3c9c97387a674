#include "engine/input/input_controller.h"

#include "engine/input/button.h"
#include "engine/input/joystick.h"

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

InputController::InputController() = default;

InputController::~InputController() = default;

// Nothing in the scene reacts to input yet; the counts show what reached it.
void InputController::on_touch(const TouchEvent* event) {
    if (event) ++_touch_count;
}

void InputController::on_gesture(const GestureEvent* event) {
    if (event) ++_gesture_count;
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
