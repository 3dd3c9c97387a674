/*
 * Implements the scene-side calls by walking from the application controller to its current
 * application and then to that application's current scene, giving -1 or zero values when any link
 * is missing. A single file-local pointer caches the camera that the check call found last;
 * release and forget clear it, so anyone watching it sees null once that camera is gone.
 * Blend-shape weights are moved into a closure that runs on the render context, so the application
 * is looked up there and not on the caller's thread.
 */
#include "engine/warpper/native_scene_api.h"

#include <utility>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/context/context_dispatcher.h"
#include "engine/input/gesture_controller.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_face_data_handler.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

// The camera handed out last; cleared on release and when that camera goes.
ARCamera* _s_scene_camera = nullptr;

// Null when there is no controller, or when the controller has no current application.
ARApplication* current_application() {
    ARApplicationController* controller = ARApplicationController::peek_instance();
    return controller ? controller->get_current_ar_application() : nullptr;
}

ARScene* current_scene() {
    ARApplication* application = current_application();
    return application ? application->get_current_scene() : nullptr;
}

}  // namespace

ARScene* ar_application_get_current_scene() {
    ARScene* scene = current_scene();
    return scene ? scene : no_object<ARScene>();
}

ARCamera* ar_application_check_scene_camera_valid() {
    ARScene* scene = current_scene();
    if (!scene) return no_object<ARCamera>();
    // Overwritten even when the active camera is null, so a scene without a camera empties the
    // cache.
    _s_scene_camera = scene->get_active_camera();
    return _s_scene_camera ? _s_scene_camera : no_object<ARCamera>();
}

void ar_application_release_scene_camera() { _s_scene_camera = nullptr; }

ARCamera* ar_application_cached_scene_camera() { return _s_scene_camera; }

void ar_application_forget_scene_camera(const ARCamera* camera) {
    // Compared by address only: a different camera going away leaves the cache untouched.
    if (_s_scene_camera == camera) _s_scene_camera = nullptr;
}

void ar_application_set_move_plane(const ARVec4& plane) {
    ARScene* scene = current_scene();
    if (!scene) return;
    GestureController* gestures = scene->get_input_controller()->get_gesture_controller();
    if (gestures) gestures->set_property_vec4("interaction_plane_move/move_plane", plane);
}

void ar_application_set_blend_shape_data(std::unordered_map<std::string, float> weights) {
    // The map is moved into the closure so that it outlives this call; the application is looked
    // up only when the closure runs, so an application switch in between is honoured.
    auto apply = [weights = std::move(weights)] {
        ARApplication* application = current_application();
        if (!application) return;
        if (ARFaceDataHandler* handler = application->get_face_data_handler()) {
            handler->apply_blend_shape_weights(weights);
        }
    };
    ContextDispatcher::get_instance()->run_async(std::move(apply), [] {}, CONTEXT_RENDER);
}

ARNode* ar_scene_get_node_by_name(ARScene* scene, const std::string& name) {
    if (is_no_object(scene)) return nullptr;
    // "root" is checked before any name lookup, so that name never reaches node_with_name.
    return name == "root" ? scene->get_root_node() : scene->node_with_name(name);
}

std::string ar_scene_get_name(ARScene* scene) { return is_no_object(scene) ? std::string() : scene->get_scene_name(); }

ARCamera* ar_scene_get_active_camera(ARScene* scene) {
    return is_no_object(scene) ? nullptr : scene->get_active_camera();
}

void ar_scene_relocate(ARScene* scene) {
    if (!is_no_object(scene)) scene->reset_root_transforms();
}

void ar_scene_set_visible(ARScene* scene, bool visible) {
    if (!is_no_object(scene)) scene->set_visible(visible);
}

void ar_scene_set_offscreen_guide_work(ARScene* scene, bool working) {
    if (!is_no_object(scene)) scene->set_guidance_working(working);
}

void ar_camera_set_view_matrix(ARCamera* camera, const glm::mat4& view) {
    if (is_no_object(camera)) return;
    // Without the flag the view is dropped silently, with no log and no error.
    if (camera->get_property_bool("external_transform_setting_enabled")) {
        camera->set_property_mat44("view_matrix", ARMat44(view));
    }
}

glm::mat4 ar_camera_get_view_matrix(ARCamera* camera) {
    // An all-zero matrix, not the identity, marks a missing camera.
    if (is_no_object(camera)) return glm::mat4(0.0f);
    return camera->get_property_mat44("view_matrix").to_glm();
}

}  // namespace ae
