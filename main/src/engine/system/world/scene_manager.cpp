/*
 * Keeps raw scene pointers in a name-ordered map and tracks the current scene by name, using the
 * unset name as the marker for no current scene.
 */
#include "engine/system/world/scene_manager.h"

#include "engine/log/log.h"
#include "engine/system/world/scene.h"

namespace ae {

// Both start as the unset name, so no scene is current until one is added.
SceneManager::SceneManager(std::string unset_name) : _unset_name(unset_name), _current_name(std::move(unset_name)) {}

bool SceneManager::add_scene(const std::string& name, Scene* scene) {
    if (!scene || name.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "scene is nullptr or scene name is illegal!\n");
        return false;
    }
    // A duplicate leaves the registered pointer in place.
    if (_scenes.count(name)) {
        print_log(LEVEL_WARN, MODULE_DEFAULT, "scene is exist, pls add after delete!");
        return false;
    }
    _scenes[name] = scene;
    if (_current_name == _unset_name) _current_name = name;
    return true;
}

void SceneManager::activate_scene(const std::string& name) {
    auto found = _scenes.find(name);
    if (found == _scenes.end()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "No Scene Name is %s\n", name.c_str());
        return;
    }
    // Re-activating the current scene does nothing: no pause, take-over or resume.
    if (name == _current_name) return;
    if (_current_name != _unset_name) {
        Scene* previous = find_scene(_current_name);
        Scene* next = found->second;
        if (previous) previous->pause();
        // take_over runs after the old scene is paused and before the new one resumes.
        next->take_over(previous);
        next->resume();
    }
    _current_name = name;
}

void SceneManager::remove_scene(const std::string& name) {
    if (_scenes.empty() || name.empty() || !_scenes.count(name)) {
        print_log(LEVEL_INFO, MODULE_DEFAULT, "No Scene Name is %s", name.c_str());
        return;
    }
    if (_current_name == name) _current_name = _unset_name;
    _scenes.erase(name);
}

void SceneManager::clear_scenes() {
    // Only the pointers are dropped; the scenes themselves are not deleted.
    _scenes.clear();
    _current_name = _unset_name;
}

Scene* SceneManager::get_current_scene() const {
    return _current_name == _unset_name ? nullptr : find_scene(_current_name);
}

Scene* SceneManager::find_scene(const std::string& name) const {
    auto found = _scenes.find(name);
    return found == _scenes.end() ? nullptr : found->second;
}

}  // namespace ae
