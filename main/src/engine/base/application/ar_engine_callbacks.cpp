// The six callbacks through which the controller makes, drives and tears down the 3D engine
// without naming its classes.
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_engine.h"

namespace ae {


// Each call replaces the stored callbacks. All lambdas except factory capture this and read
// _engine at call time, so they do nothing while it is null. The factory itself never touches
// _engine.
void ARApplicationController::register_engine_callback() {
    EngineCallbacks callbacks;
    callbacks.factory = [] { return new AREngine(); };
    callbacks.flush = [this] {
        if (AREngine* engine = _engine) engine->flush();
    };
    callbacks.reset = [this] {
        if (AREngine* engine = _engine) engine->reset();
    };
    callbacks.init = [this](const std::string& base_path, const std::string& platform_name,
                            const std::string& extra_path) {
        if (AREngine* engine = _engine) engine->init(base_path, platform_name, extra_path);
    };
    // Clearing _engine after delete makes every later flush, reset, init, frame or teardown call a
    // no-op.
    callbacks.teardown = [this] {
        if (!_engine) return;
        _engine->destroy();
        delete _engine;
        _engine = nullptr;
    };
    callbacks.frame = [this] {
        if (AREngine* engine = _engine) engine->update();
    };
    _engine_callbacks = std::move(callbacks);
}

AREngine* get_ar_engine() {
    ARApplicationController* controller = ARApplicationController::peek_instance();
    return controller ? controller->get_engine() : nullptr;
}

// Any missing link in the chain gives null: no controller, no current AR application, or no
// current scene.
ARScene* get_current_ar_scene() {
    ARApplicationController* controller = ARApplicationController::peek_instance();
    ARApplication* application = controller ? controller->get_current_ar_application() : nullptr;
    return application ? application->get_current_scene() : nullptr;
}

}  // namespace ae
