/*
 * Shared helpers for the interaction models: the base is built with the current screen size as
 * both screen and view size, a bridge event names a model's target, the active perspective
 * camera's matrices are read, and three free functions reduce an entity, a view matrix and a
 * gesture to a point.
 */
#include "engine/input/interaction_model.h"

#include <glm/matrix.hpp>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/gesture_event.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"

namespace ae {

// The view size starts equal to the screen size; subclasses read _view_width and _view_height, for
// example when projecting a world point into the camera image.
BaseInteractionModel::BaseInteractionModel(Scene* scene, int type)
    : _scene(scene),
      _screen_width(world_screen_width()),
      _screen_height(world_screen_height()),
      _view_width(_screen_width),
      _view_height(_screen_height),
      _type(type) {}

void BaseInteractionModel::send_model_event(const std::string& id, const std::string& type) {
    if (id.empty() || type.empty()) return;
    MapData data;
    data.put_string("id", id);
    data.put_string("type", type);
    ArBridge::get_instance()->send_message(AR_MSG_EVENT, data);
}

bool BaseInteractionModel::read_camera(glm::mat4& view, glm::mat4& projection) const {
    // Only a perspective camera is searched, so a scene whose only camera is orthographic leaves
    // read_camera false.
    CameraComponent* camera = _scene ? _scene->find_active_camera(PROJECTION_PERSPECTIVE) : nullptr;
    if (!camera) return false;
    view = camera->get_view_matrix();
    projection = camera->get_projection_matrix();
    return true;
}

glm::vec3 world_position(const Entity& entity) { return glm::vec3(entity.get_world_matrix()[3]); }

glm::vec3 camera_position(const glm::mat4& view) { return glm::vec3(glm::inverse(view)[3]); }

bool touch_center(const GestureEvent& event, glm::vec2& out) {
    float center[2];
    if (!event.get_center(center)) return false;
    out = glm::vec2(center[0], center[1]);
    return true;
}

}  // namespace ae
