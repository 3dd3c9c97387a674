// Touches and gestures go to the input objects of the application's current scene.
#include "engine/base/application/ar_base_application.h"
#include "engine/input/input_controller.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

void ARBaseApplication::register_input_callbacks() {
    _input_callbacks.gesture = [this](const GestureEvent* event) {
        if (ARScene* scene = get_current_scene()) scene->get_input_controller()->on_gesture(event);
    };
    _input_callbacks.touch = [this](const TouchEvent* event) {
        if (ARScene* scene = get_current_scene()) scene->get_input_controller()->on_touch(event);
    };
}

}  // namespace ae
