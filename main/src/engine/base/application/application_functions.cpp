// The lifecycle functions every application gets, and its scene manager accessors.
#include "engine/base/application/application.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/application/ar_scene_manager.h"
#include "engine/system/world/scene.h"

namespace ae {

void Application::register_functions() {
    // The manager is made only when absent, so a second call keeps the existing one.
    if (!_scene_manager) _scene_manager = new ARSceneManager();
    // Each closure looks up the current scene when called, so the members follow scene changes and
    // do nothing while no scene is current.
    auto on_current_scene = [this](void (Scene::*operation)()) {
        return [this, operation] {
            if (Scene* scene = current_scene()) (scene->*operation)();
        };
    };
    // The record is built locally and then moved in, replacing every member, including any set
    // before.
    ApplicationFunctions functions;
    functions.pause_scene = on_current_scene(&Scene::pause);
    functions.resume_scene = on_current_scene(&Scene::resume);
    functions.reset_scene = on_current_scene(&Scene::reset);
    // The 3D engine holder's own steps; nothing while the platform has not started it.
    auto on_engine = [](void (AREngine::*operation)()) {
        return [operation] {
            if (AREngine* engine = get_ar_engine()) (engine->*operation)();
        };
    };
    functions.pause_engine = on_engine(&AREngine::pause);
    functions.resume_engine = on_engine(&AREngine::resume);
    functions.reset_engine = on_engine(&AREngine::reset);
    functions.clear_render_target = on_engine(&AREngine::clear_render_target);
    // The current scene is looked up at call time, as in the other scene members.
    functions.resize_scene = [this](int width, int height) {
        if (Scene* scene = current_scene()) scene->resize(width, height);
    };
    // The manager deletes itself here; the destructor is the caller.
    functions.destroy_scene_manager = [](ARSceneManager* manager) { delete manager; };
    _functions = std::move(functions);
}

// The constructor's register_functions makes the manager, so these accessors forward to it without
// a check.
bool Application::add_scene(const std::string& name, Scene* scene) { return _scene_manager->add_scene(name, scene); }

void Application::set_current_scene_by_name(const std::string& name) { _scene_manager->activate_scene(name); }

void Application::remove_scene_by_name(const std::string& name) { _scene_manager->remove_scene(name); }

void Application::clear_scenes() { _scene_manager->clear_scenes(); }

std::string Application::current_scene_name() const { return _scene_manager->get_current_scene_name(); }

Scene* Application::current_scene() const { return _scene_manager->get_current_scene(); }

Scene* Application::find_scene(const std::string& name) const { return _scene_manager->find_scene(name); }

int Application::scene_count() const { return _scene_manager->get_scene_count(); }

}  // namespace ae
