/*
 * Forwards each non-null touch or gesture to a controller built on first use, keeps the scene's
 * joystick and button lists, and counts live controllers in a shared atomic. Every getter and both
 * event entry points go through _make_objects, so the returned controllers exist from the first
 * call on. The counters move only for events that are forwarded.
 */
#include "engine/input/input_controller.h"

#include <algorithm>
#include <atomic>

#include "engine/input/button.h"
#include "engine/input/gesture_controller.h"
#include "engine/input/joystick.h"
#include "engine/input/ray_caster.h"
#include "engine/input/touch_controller.h"
#include "engine/system/world/entity_interaction_info.h"

namespace ae {

namespace {

// Scenes are made on the script thread and destroyed on the render thread.
std::atomic<int> _s_live_count{0};

template <typename T>
T* find_by_name(const std::vector<std::shared_ptr<T>>& list, const std::string& name) {
    // This is a linear scan in insertion order, so when names repeat, the widget added earliest is
    // the one returned.
    for (const auto& item : list) {
        if (item->get_name() == name) return item.get();
    }
    return nullptr;
}

template <typename T>
bool remove_from(std::vector<std::shared_ptr<T>>& list, const T* widget) {
    // Matches by address and erases only the first occurrence. The list drops its shared_ptr, so
    // the widget is freed here unless another owner still holds it.
    const auto found = std::find_if(list.begin(), list.end(), [widget](const auto& item) { return item.get() == widget; });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

InputController::InputController(Scene* scene) : _scene(scene) { ++_s_live_count; }

// The touch controller lets go of the scene before anything it could reach goes; the registry is
// emptied only with the last controller, as every live scene's entities read from it.
InputController::~InputController() {
    if (_touch_controller) _touch_controller->detach();
    _touch_controller.reset();
    _gesture_controller.reset();
    // Both controllers keep the ray caster's raw pointer, so they are released before it.
    _ray_caster.reset();
    _joysticks.clear();
    _buttons.clear();
    // The decrement and the zero test are one atomic step, so exactly one destructor, the last,
    // sees zero even when scenes die on different threads.
    if (--_s_live_count == 0) EntityInteractionInfo::get_instance()->clear();
}

int InputController::get_live_count() { return _s_live_count; }

void InputController::on_touch(const TouchEvent* event) {
    if (!event) return;
    ++_touch_count;
    // The first touch can arrive before any getter has run; this call builds the objects then.
    get_touch_controller()->on_touch(event);
}

void InputController::on_gesture(const GestureEvent* event) {
    if (!event) return;
    ++_gesture_count;
    get_gesture_controller()->on_gesture(event);
}

TouchController* InputController::get_touch_controller() {
    _make_objects();
    return _touch_controller.get();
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
    // The gesture controller is built last, so its presence means all three objects already exist.
    if (_gesture_controller) return;
    _ray_caster = std::make_unique<RayCaster>(_scene);
    _touch_controller = std::make_unique<TouchController>(_scene, _ray_caster.get(), this);
    _gesture_controller = std::make_unique<GestureController>(_scene, _ray_caster.get());
}

void InputController::add_joystick(std::shared_ptr<Joystick> joystick) {
    if (joystick) _joysticks.push_back(std::move(joystick));
}

void InputController::add_button(std::shared_ptr<Button> button) {
    if (button) _buttons.push_back(std::move(button));
}

bool InputController::remove_joystick(const Joystick* joystick) { return remove_from(_joysticks, joystick); }

bool InputController::remove_button(const Button* button) { return remove_from(_buttons, button); }

Joystick* InputController::get_joystick_by_name(const std::string& name) const { return find_by_name(_joysticks, name); }

Button* InputController::get_button_by_name(const std::string& name) const { return find_by_name(_buttons, name); }

}  // namespace ae
