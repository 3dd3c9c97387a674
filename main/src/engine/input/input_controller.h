// The input objects of one scene: touches and gestures of the current scene arrive here, and it
// owns the scene's on-screen joysticks and buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ae {

class Button;
class GestureEvent;
class Joystick;
class TouchEvent;

class InputController {
public:
    InputController();
    ~InputController();
    InputController(const InputController&) = delete;
    InputController& operator=(const InputController&) = delete;

    void on_touch(const TouchEvent* event);
    void on_gesture(const GestureEvent* event);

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
    int _touch_count = 0;
    int _gesture_count = 0;
    std::vector<std::unique_ptr<Joystick>> _joysticks;
    std::vector<std::unique_ptr<Button>> _buttons;
};

}  // namespace ae
