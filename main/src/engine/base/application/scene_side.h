// What the application runtime needs of the scene side above it (the scene scripting API, which
// holds the script scenes, their input objects, the music player and the face data handler): the
// fillers of each application's callback records, which the application constructors run, and the
// steps the engine frame runs on the current script scene. The scene side installs them once when
// the library loads, so this layer names none of its classes; a member left empty is skipped,
// as in the records themselves.
#pragma once

#include <functional>
#include <memory>

namespace ae {

class ARApplication;
class ARBaseApplication;
class ARFaceDataHandler;
class ARPhysicsWorld;
class ARScene;
class Scene;
class WorldScene;

// The per-frame steps of a script scene, in the names of its own methods.
struct SceneFrameSteps {
    // The world's own scene of a script scene, for what below the application asks of it.
    std::function<Scene*(ARScene*)> scene;
    std::function<void(ARScene*)> flush_pending_removals;
    // Null while the scene has no world scene.
    std::function<WorldScene*(ARScene*)> world_scene;
    std::function<void(ARScene*, int milliseconds)> update;
    // Empty while the scene has no physics world.
    std::function<std::shared_ptr<ARPhysicsWorld>(ARScene*)> physics_world;
    std::function<void(ARScene*, float milliseconds)> step_physics;
    std::function<void(ARScene*)> draw_physics_debug;
    std::function<void(ARScene*)> late_update;
};

struct SceneSide {
    std::function<void(ARBaseApplication&)> fill_scene_callbacks;
    std::function<void(ARBaseApplication&)> fill_input_callbacks;
    std::function<void(ARBaseApplication&)> fill_music_callbacks;
    std::function<void(ARApplication&)> fill_face_callbacks;
    std::function<void(ARApplication&)> fill_arapp_scene_callbacks;
    // The face data handler's per-frame update, run by the engine filter stage.
    std::function<void(ARFaceDataHandler*)> update_face_data;
    SceneFrameSteps frame;
};

// Replaces the installed scene side; call it before any application exists.
void install_scene_side(SceneSide side);
const SceneSide& scene_side();

}  // namespace ae
