#include "engine/input/input_controller.h"

namespace ae {

// Nothing in the scene reacts to input yet; the counts show what reached it.
void InputController::on_touch(const TouchEvent* event) {
    if (event) ++_touch_count;
}

void InputController::on_gesture(const GestureEvent* event) {
    if (event) ++_gesture_count;
}

}  // namespace ae
