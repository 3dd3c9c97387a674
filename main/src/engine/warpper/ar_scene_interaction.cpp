// The script scene's user-interaction switches and the picked entity that keeps its place relative
// to the camera while the user holds it and moves the phone.
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/input/gesture_controller.h"
#include "engine/input/plane_move_model.h"
#include "engine/input/ray.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

// Below this height above the move plane (or behind it) rays from the camera meet the plane too
// flat to place anything.
constexpr float k_min_camera_height = 50.0f;

}  // namespace

void ARScene::set_user_interaction_config(const std::string& option, bool value) {
    // An unknown option is logged by the record; the platform still hears the switches as they are.
    get_user_interaction_config().set_option(option, value ? 1 : 0);
    if (option != "disable_accompany" && option != "enable_touch_zone") send_interaction_config();
}

void ARScene::send_interaction_config() const {
    MapData data;
    get_user_interaction_config().fill_message(data);
    ArBridge::get_instance()->send_message(AR_MSG_INTERACTION_SWITCHES, data);
}

void ARScene::set_slam_move_limits(float min, float max) {
    auto* model = dynamic_cast<PlaneMoveModel*>(
        _input_controller.get_gesture_controller()->get_interaction_model(INTERACTION_PLANE_MOVE));
    if (model) model->set_limit_radius(true, min, max);
}

void ARScene::set_accompany_target(bool picked, Entity* entity, const glm::mat4& view) {
    _accompany_active = picked;
    if (!picked) return;
    _accompany_entity = entity ? entity->get_weak_ptr() : std::weak_ptr<Entity>();
    _accompany_view = view;
}

void ARScene::update_accompany() {
    Entity* entity = _accompany_entity.lock().get();
    const UserInteractionConfig& config = get_user_interaction_config();
    if (!entity || config.disable_all != 0 || config.disable_scroll != 0) return;
    GestureController* gestures = _input_controller.get_gesture_controller();
    const int kind = gestures->get_move_interaction_type();
    ARCamera* camera = get_active_camera();
    if (kind == INTERACTION_NONE || !camera || !camera->get_entity()) return;
    const glm::mat4 view = camera->get_property_mat44("view_matrix").to_glm();
    const glm::mat4 pose = glm::inverse(view);
    // Carries a point from its place relative to the camera at the previous step to the same place
    // relative to the camera now.
    const glm::mat4 carry = pose * _accompany_view;
    _accompany_view = view;
    const glm::vec3 carried(carry * glm::vec4(glm::vec3(entity->get_world_matrix()[3]), 1.0f));
    if (kind == INTERACTION_SPACE_MOVE) {
        entity->set_world_position(carried);
        return;
    }
    auto* model = dynamic_cast<PlaneMoveModel*>(gestures->get_interaction_model(INTERACTION_PLANE_MOVE));
    if (!model) return;
    const glm::vec3 eye(pose[3]);
    if (model->get_plane()->signed_distance(eye) < k_min_camera_height) return;
    const glm::vec3 direction = glm::normalize(carried - eye);
    const float distance = Ray(eye, direction).intersects(*model->get_plane());
    if (distance < 0.0f) return;
    const glm::vec3 hit = eye + distance * direction;
    const glm::vec3 position(entity->get_world_matrix()[3]);
    if (model->accepts_move(entity, hit - position)) entity->set_world_position(hit);
}

}  // namespace ae
