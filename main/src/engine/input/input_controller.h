// The input objects of one scene: touches and gestures of the current scene arrive here, and it
// owns the scene's on-screen joysticks and buttons. The ray caster and the gesture controller are
// made on first use rather than with the scene: a scene exists before its loader reads the case's
// version, which decides their picking rules.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ae {

class Button;
class GestureController;
class GestureEvent;
class Joystick;
class RayCaster;
class Scene;
class TouchEvent;

class InputController {
public:
    // The scene is not owned and may be null (then gestures reach nothing).
    explicit InputController(Scene* scene = nullptr);
    ~InputController();
    InputController(const InputController&) = delete;
    InputController& operator=(const InputController&) = delete;

    void on_touch(const TouchEvent* event);
    // Hands the gesture to the gesture controller.
    void on_gesture(const GestureEvent* event);

    GestureController* get_gesture_controller();
    RayCaster* get_ray_caster();

    int get_touch_count() const { return _touch_count; }
    int get_gesture_count() const { return _gesture_count; }

    // Appended in order; null is ignored.
    void add_joystick(std::unique_ptr<Joystick> joystick);
    void add_button(std::unique_ptr<Button> button);
    // The first of that name, or null.
    Joystick* get_joystick_by_name(const std::string& name) const;
    Button* get_button_by_name(const std::string& name) const;
    const std::vector<std::unique_ptr<Joystick>>& get_joysticks() const { return _joysticks; }
    const std::vector<std::unique_ptr<Button>>& get_buttons() const { return _buttons; }

private:
    void _make_objects();

    Scene* _scene;
    std::unique_ptr<RayCaster> _ray_caster;
    std::unique_ptr<GestureController> _gesture_controller;
    int _touch_count = 0;
    int _gesture_count = 0;
    std::vector<std::unique_ptr<Joystick>> _joysticks;
    std::vector<std::unique_ptr<Button>> _buttons;
};

}  // namespace ae
