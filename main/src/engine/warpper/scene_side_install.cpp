// Installs the scene side into the application runtime when the library loads, before any
// application exists: the fillers of the application's callback records and the steps the engine
// frame runs on the current script scene. The application runtime sits below and names none of
// these classes.
#include "engine/base/application/scene_side.h"
#include "engine/warpper/application_fillers.h"
#include "engine/warpper/ar_face_data_handler.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

SceneFrameSteps scene_frame_steps() {
    SceneFrameSteps steps;
    steps.scene = [](ARScene* scene) -> Scene* { return scene; };
    steps.flush_pending_removals = [](ARScene* scene) { scene->flush_pending_removals(); };
    steps.world_scene = [](ARScene* scene) { return scene->get_world_scene(); };
    steps.update = [](ARScene* scene, int milliseconds) { scene->update(milliseconds); };
    steps.physics_world = [](ARScene* scene) { return scene->get_physics_world_reference(); };
    steps.step_physics = [](ARScene* scene, float milliseconds) { scene->step_physics(milliseconds); };
    steps.draw_physics_debug = [](ARScene* scene) { scene->draw_physics_debug(); };
    steps.late_update = [](ARScene* scene) { scene->late_update(); };
    return steps;
}

[[maybe_unused]] const bool s_installed = [] {
    SceneSide side;
    side.fill_scene_callbacks = &fill_scene_callbacks;
    side.fill_input_callbacks = &fill_input_callbacks;
    side.fill_music_callbacks = &fill_music_callbacks;
    side.fill_face_callbacks = &fill_face_callbacks;
    side.fill_arapp_scene_callbacks = &fill_arapp_scene_callbacks;
    side.update_face_data = [](ARFaceDataHandler* handler) { handler->update_face_data(); };
    side.frame = scene_frame_steps();
    install_scene_side(std::move(side));
    return true;
}();

}  // namespace

}  // namespace ae
