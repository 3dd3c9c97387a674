// A scene of the world: its world scene with a fixed skeleton, a root entity "root_entity" that
// carries the scene's entities as children and an orthographic camera for screen-space elements.
// Pause, resume and reset act on the root, so they cover everything added through add_entity.
// The script scene derives from this and adds its own steps.
#pragma once

#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

#include "engine/system/world/user_interaction_config.h"

namespace ae {

class CameraComponent;
class Entity;
class TouchEvent;
class WorldScene;

class Scene {
public:
    // Sized to the screen the engine reports. Without a running engine the root gets no
    // components (none can be made) and the orthographic camera stays a plain top-level entity.
    Scene();
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Called by the scene manager on the scene it makes current, with the scene that was current.
    virtual void take_over(Scene* previous);
    virtual void pause();
    virtual void resume();
    // Back to the initial transforms, executors finished, components reset.
    virtual void reset();

    bool is_paused() const { return _paused; }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    WorldScene* get_world_scene() const { return _world_scene.get(); }
    Entity* get_root_entity() const;
    Entity* find_entity_by_name(const std::string& name) const;

    // The first enabled camera of that projection type, depth first over the tree, or null.
    CameraComponent* find_active_camera(int projection_type) const;
    Entity* find_first_camera_entity(int projection_type) const;

    // Stores the size and fits the first enabled orthographic camera to it.
    void resize(int width, int height);
    // A child of the root, or a top-level entity when there is no root.
    void add_entity(Entity* entity);
    bool destroy_entity(Entity* entity);
    // The perspective camera "camera_entity" at the default distance, looking at the origin.
    Entity* create_default_camera();

    // Touches that belong to the scene itself rather than to an entity or a widget: the script
    // scene turns them into its scene events, and with `notify` also tells the platform. A plain
    // scene has no scripts and ignores them.
    virtual void dispatch_scene_event(const TouchEvent* event, int* state, bool notify) {}
    // Starts (with the entity and the camera's view at that moment) or stops an entity following
    // the camera; only the script scene's frame step moves it.
    virtual void set_accompany_entity(bool on, Entity* entity, const glm::mat4& view) {}

    // What user interaction the case wants; the scene loader fills it, scripts change it.
    UserInteractionConfig& get_user_interaction_config() { return _user_interaction; }
    const UserInteractionConfig& get_user_interaction_config() const { return _user_interaction; }

private:
    int _width = 0;
    int _height = 0;
    bool _paused = false;
    UserInteractionConfig _user_interaction;
    std::unique_ptr<WorldScene> _world_scene;
};

// The orthographic projection of a screen-space camera for a screen of that size.
void fit_screen_camera(CameraComponent& camera, int width, int height);

}  // namespace ae
