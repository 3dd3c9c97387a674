// The scenes of one application by name, and which of them is current. The manager neither makes
// nor deletes scenes; it records them and moves pause and resume between them.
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
    // scene added while none is current becomes current, without pause or resume.
    bool add_scene(const std::string& name, Scene* scene);
    // Pauses the current scene, lets the new one take over from it and resumes the new one. An
    // unregistered name is refused (logged); with no current scene the name just becomes current.
    void activate_scene(const std::string& name);
    // Removing the current scene leaves none current, without pausing it.
    void remove_scene(const std::string& name);
    void clear_scenes();

    // Null while the current name is the unset one, even when a scene is registered under it.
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
