// The input objects of one scene: touches and gestures of the current scene arrive here.
#pragma once

namespace ae {

class GestureEvent;
class TouchEvent;

class InputController {
public:
    void on_touch(const TouchEvent* event);
    void on_gesture(const GestureEvent* event);

    int get_touch_count() const { return _touch_count; }
    int get_gesture_count() const { return _gesture_count; }

private:
    int _touch_count = 0;
    int _gesture_count = 0;
};

}  // namespace ae
