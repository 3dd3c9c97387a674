// The world scenes of one application by name, and which of them is current. The manager does
// not own the scenes: the application's scene list does.
#pragma once

#include <map>
#include <string>

namespace ae {

class Scene;

class SceneManager {
public:
    // `unset_name` is the current name while no scene is current.
    explicit SceneManager(std::string unset_name);
    virtual ~SceneManager() = default;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Refused (logged) for a null scene, an empty name or a name already registered. The first
    // scene added while none is current becomes current.
    bool add_scene(const std::string& name, Scene* scene);
    // An unregistered name is refused (logged) and changes nothing.
    void set_current_scene(const std::string& name);
    // Removing the current scene leaves none current.
    void remove_scene(const std::string& name);
    void clear();

    Scene* get_current_scene() const;
    Scene* find_scene(const std::string& name) const;
    std::string get_current_scene_name() const { return _current_name; }
    int get_scene_count() const { return static_cast<int>(_scenes.size()); }

private:
    std::string _unset_name;
    std::string _current_name;
    std::map<std::string, Scene*> _scenes;
};

}  // namespace ae
