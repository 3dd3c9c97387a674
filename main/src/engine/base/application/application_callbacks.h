// The records through which the application objects reach the 3D side. The application decides
// when each member is called; the scene side above fills the bodies when an application is
// constructed (through the fillers it installs, scene_side.h), so this layer never names the
// classes of the scene scripting API. A member that is not set is skipped by the caller.
#pragma once

#include <functional>
#include <string>

#include <glm/mat4x4.hpp>

namespace ae {

class ARFaceDataHandler;
class ARScene;
class ARSceneManager;
class GestureEvent;
class MapData;
class Scene;
class TouchEvent;

// The lifecycle of the application as the engine and the current scene see it.
struct ApplicationFunctions {
    std::function<void()> pause_scene;
    std::function<void()> resume_scene;
    std::function<void()> reset_scene;
    std::function<void()> pause_engine;
    std::function<void()> resume_engine;
    std::function<void()> reset_engine;
    std::function<void()> clear_render_target;
    std::function<void(int width, int height)> resize_scene;
    std::function<void(ARSceneManager*)> destroy_scene_manager;
};

struct SceneCallbacks {
    std::function<void(const std::string& description, const std::string& name, const std::string& config)> add_scene;
    std::function<void(bool succeeded, int case_id)> case_loaded;
    std::function<void()> finish_camera_transition;
    std::function<void(bool animated)> reset_camera_view;
    std::function<void()> relocate_scene;
    std::function<void(const std::string& name)> activate_camera;
    std::function<void()> announce_interaction_config;
    std::function<void(const glm::mat4& view, bool animated)> set_scene_camera_view;
    std::function<void()> abort_scene_loading;
    std::function<void()> release_resources;
    std::function<void(bool enabled)> set_cull_face;
    std::function<void()> show_scene;
    std::function<ARScene*(Scene*)> to_ar_scene;
    std::function<void(ARScene*)> delete_scene;
};

// `by_script` tells the script's own pause of the music from the application's lifecycle pause,
// so that the music plays again only when neither still holds it.
struct MusicCallbacks {
    std::function<void(const std::string& path, MapData* params)> play;
    std::function<void(bool by_script)> pause;
    std::function<void(bool by_script)> resume;
    std::function<void()> stop;
    std::function<void()> destroy;
};

struct InputCallbacks {
    std::function<void(const GestureEvent*)> gesture;
    std::function<void(const TouchEvent*)> touch;
};

// The offscreen guidance and tracking reactions of the current scene.
struct ARAppSceneCallbacks {
    std::function<void(bool working)> set_guidance_active;
    std::function<void(int handle)> set_show_button_handler;
    std::function<void(int handle)> set_hide_button_handler;
    std::function<void()> on_tracking_lost;
    std::function<bool()> get_cull_face;
};

// The face data handler is made on first use and deleted with the application.
struct FaceCallbacks {
    std::function<ARFaceDataHandler*()> factory;
    std::function<void(ARFaceDataHandler*)> deleter;
};

}  // namespace ae
