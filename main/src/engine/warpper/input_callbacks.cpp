// Touches and gestures go to the input objects of the application's current scene.
#include "engine/base/application/ar_base_application.h"
#include "engine/input/input_controller.h"
#include "engine/warpper/application_fillers.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

void fill_input_callbacks(ARBaseApplication& application) {
    InputCallbacks& callbacks = application.input_callbacks();
    callbacks.gesture = [app = &application](const GestureEvent* event) {
        if (ARScene* scene = app->get_current_scene()) scene->get_input_controller()->on_gesture(event);
    };
    callbacks.touch = [app = &application](const TouchEvent* event) {
        if (ARScene* scene = app->get_current_scene()) scene->get_input_controller()->on_touch(event);
    };
}

}  // namespace ae
