/*
 * Keeps a run state: start works only from stopped, pause and resume toggle between running and
 * paused, and reset and stop set the state directly. Lifecycle steps reach the engine and scene
 * through the ApplicationFunctions members via call_if_set, and the screen size lives in
 * process-wide atomics.
 */
#include "engine/base/application/application.h"

#include <atomic>

#include "engine/base/application/call_if_set.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Written by the render thread and by the platform's size setters, read by the 3D side on the
// render thread.
std::atomic<int> g_screen_width{0};
std::atomic<int> g_screen_height{0};

}  // namespace

Application::Application() { register_functions(); }

Application::~Application() {
    // The state is stopped before the manager is handed to destroy_scene_manager; the pointer is
    // then cleared.
    _run_state = APP_STATE_STOPPED;
    call_if_set(_functions.destroy_scene_manager, _scene_manager);
    _scene_manager = nullptr;
}

// This update runs none of the hooks.
void Application::update(std::function<void()>, std::function<void()>, std::function<void()>) {}

void Application::start() {
    if (_run_state != APP_STATE_STOPPED) {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "start refused in run state %d\n", _run_state);
        return;
    }
    _run_state = APP_STATE_RUNNING;
}

void Application::pause(bool) {
    if (_run_state != APP_STATE_RUNNING) {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "pause refused in run state %d\n", _run_state);
        return;
    }
    // The engine first, so that its timers stop before the scene's entities do.
    call_if_set(_functions.pause_engine);
    call_if_set(_functions.pause_scene);
    _run_state = APP_STATE_PAUSED;
}

void Application::resume(bool) {
    if (_run_state != APP_STATE_PAUSED) {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "resume refused in run state %d\n", _run_state);
        return;
    }
    // Resume follows the same order as pause: engine before scene.
    call_if_set(_functions.resume_engine);
    call_if_set(_functions.resume_scene);
    _run_state = APP_STATE_RUNNING;
}

void Application::reset() {
    // Unlike start, no state check: reset runs from stopped or paused too.
    _run_state = APP_STATE_RUNNING;
    call_if_set(_functions.reset_engine);
    call_if_set(_functions.reset_scene);
}

// Only the state changes; neither engine nor scene is called.
void Application::stop() { _run_state = APP_STATE_STOPPED; }

void Application::clear_screen() { call_if_set(_functions.clear_render_target); }

void Application::interrupt() { _interrupted = true; }

void Application::set_screen_size(int width, int height) {
    // For example, (0, 720) stores 1080 by 720.
    store_screen_size(width == 0 ? 1080 : width, height == 0 ? 1920 : height);
    // The scene is resized to the stored values, with zeros already replaced.
    call_if_set(_functions.resize_scene, get_screen_width(), get_screen_height());
}

void Application::store_screen_size(int width, int height) {
    g_screen_width = width;
    g_screen_height = height;
}

int Application::get_screen_width() { return g_screen_width; }

int Application::get_screen_height() { return g_screen_height; }

}  // namespace ae
