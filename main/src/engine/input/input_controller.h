// The input objects of one scene: touches and gestures of the current scene arrive here, and it
// owns the scene's touch controller, gesture controller, ray caster and on-screen joysticks and
// buttons. The three controllers are made on first use rather than with the scene: a scene exists
// before its loader reads the case's version, which decides their picking rules.
//
// The entities' interaction values (touch zones, scale bounds, rotation axes) live in one
// process-wide registry shared by every scene; it is emptied when the last input controller goes,
// so closing one scene never wipes the values of another that still lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_lifetime.h"

namespace ae {

class Button;
class GestureController;
class GestureEvent;
class Joystick;
class RayCaster;
class Scene;
class TouchController;
class TouchEvent;

class InputController {
public:
    // The scene is not owned and may be null (then touches and gestures reach only the widgets).
    explicit InputController(Scene* scene = nullptr);
    ~InputController();
    InputController(const InputController&) = delete;
    InputController& operator=(const InputController&) = delete;

    // Hands the touch to the touch controller, which passes it on to the widgets and the script.
    void on_touch(const TouchEvent* event);
    // Hands the gesture to the gesture controller.
    void on_gesture(const GestureEvent* event);

    TouchController* get_touch_controller();
    GestureController* get_gesture_controller();
    RayCaster* get_ray_caster();

    int get_touch_count() const { return _touch_count; }
    int get_gesture_count() const { return _gesture_count; }

    // Appended in order; null is ignored. A widget lives until it is removed or the controller
    // goes; one removed while a touch is handed round finishes that round first.
    void add_joystick(std::shared_ptr<Joystick> joystick);
    void add_button(std::shared_ptr<Button> button);
    // False when it is not in the list.
    bool remove_joystick(const Joystick* joystick);
    bool remove_button(const Button* button);
    // The first of that name, or null.
    Joystick* get_joystick_by_name(const std::string& name) const;
    Button* get_button_by_name(const std::string& name) const;
    const std::vector<std::shared_ptr<Joystick>>& get_joysticks() const { return _joysticks; }
    const std::vector<std::shared_ptr<Button>>& get_buttons() const { return _buttons; }

    // How many input controllers live in the process.
    static int get_live_count();

private:
    void _make_objects();

    LifetimeNote<InputObjectKind> _lifetime{this, InputObjectKind::InputController};

    Scene* _scene;
    std::unique_ptr<TouchController> _touch_controller;
    std::unique_ptr<GestureController> _gesture_controller;
    std::unique_ptr<RayCaster> _ray_caster;
    int _touch_count = 0;
    int _gesture_count = 0;
    std::vector<std::shared_ptr<Joystick>> _joysticks;
    std::vector<std::shared_ptr<Button>> _buttons;
};

}  // namespace ae
