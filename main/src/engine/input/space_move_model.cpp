/*
 * Drags an entity across the screen at its current depth: each move unprojects the previous and
 * current touch at the entity's view depth and shifts the entity by the difference. With the
 * radius invariant on, the entity is also pulled back along the camera ray to a fixed distance
 * from the camera. That distance is measured at the first gesture on an entity and kept in a map
 * keyed by the entity's address. Each record holds a weak reference, so a record of a removed
 * entity is never reused. The view and projection are read at begin and on each move.
 */
#include "engine/input/space_move_model.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/base/data/gesture_event.h"
#include "engine/system/world/entity.h"

namespace ae {

SpaceMoveModel::SpaceMoveModel(Scene* scene) : BaseInteractionModel(scene, INTERACTION_SPACE_MOVE) {
    declare_properties();
}

void SpaceMoveModel::declare_properties() { declare_property("radius_invariant_enabled", typeid(bool)); }

void SpaceMoveModel::on_set_property(const std::string& key, const std::string&, const std::string&,
                                     const void* value) {
    if (key != "radius_invariant_enabled") return;
    // Turning the invariant off forgets every radius, so turning it on again measures afresh.
    _radius_invariant_enabled = *static_cast<const bool*>(value);
    if (!_radius_invariant_enabled) _radii.clear();
}

void SpaceMoveModel::on_get_property(const std::string& key, const std::string&, const std::string&, void* out) {
    if (key == "radius_invariant_enabled") *static_cast<bool*>(out) = _radius_invariant_enabled;
}

void SpaceMoveModel::apply(const GestureEvent* event, Entity* target) {
    if (!event || !target) return;
    switch (event->get_phase()) {
        case GESTURE_PHASE_BEGIN: _begin(*event, *target); break;
        case GESTURE_PHASE_MOVE: _move(*event, *target); break;
        case GESTURE_PHASE_END: send_model_event(target->get_name(), "model_move"); break;
        default: break;
    }
}

void SpaceMoveModel::_begin(const GestureEvent& event, Entity& target) {
    touch_center(event, _previous_touch);
    // When this returns early, _radius keeps its previous value.
    if (!_radius_invariant_enabled || !read_camera(_view, _projection)) return;
    const auto found = _radii.find(&target);
    // A record whose entity is gone belongs to a removed entity, whatever now lives at its address.
    if (found != _radii.end() && found->second.entity.lock().get() == &target) {
        _radius = found->second.radius;
        return;
    }
    // The length in view space is the distance from the camera to the entity.
    _radius = glm::length(glm::vec3(_view * glm::vec4(world_position(target), 1.0f)));
    std::weak_ptr<Entity> reference = target.get_weak_ptr();
    for (auto it = _radii.begin(); it != _radii.end();) {
        // Records of expired entities are pruned here, before the new record is added.
        it = it->second.entity.expired() ? _radii.erase(it) : std::next(it);
    }
    if (!reference.expired()) _radii[&target] = {std::move(reference), _radius};
}

void SpaceMoveModel::_move(const GestureEvent& event, Entity& target) {
    touch_center(event, _current_touch);
    // A view size of zero leaves the entity in place, as does a missing camera.
    if (_current_touch == _previous_touch || _view_width <= 0 || _view_height <= 0 || !read_camera(_view, _projection)) {
        return;
    }
    const glm::vec3 position = world_position(target);
    // Both touches are unprojected at the same depth, so the difference moves the entity parallel
    // to the screen plane at that depth.
    _previous_point = _unproject(_previous_touch, position);
    _current_point = _unproject(_current_touch, position);
    glm::vec3 moved = position + _current_point - _previous_point;
    if (_radius_invariant_enabled) {
        const glm::vec3 in_camera = glm::vec3(_view * glm::vec4(moved, 1.0f));
        const float length = glm::length(in_camera);
        // At the camera itself there is no direction to keep the distance along.
        if (length > 0.0f) moved = glm::vec3(glm::inverse(_view) * glm::vec4(in_camera * (_radius / length), 1.0f));
    }
    target.set_world_position(moved);
    _previous_touch = _current_touch;
}

glm::vec3 SpaceMoveModel::_unproject(const glm::vec2& screen, const glm::vec3& position) const {
    // Only the view-space depth of the entity is kept; x and y are replaced by the screen point
    // below.
    const glm::vec4 eye = _view * glm::vec4(position, 1.0f);
    const glm::vec4 depth(0.0f, 0.0f, eye.z, eye.w);
    // Rows 4 and 3 of the projection (glm stores columns).
    const float w = _projection[0][3] * depth.x + _projection[1][3] * depth.y + _projection[2][3] * depth.z +
                    _projection[3][3] * depth.w;
    const float z = _projection[0][2] * depth.x + _projection[1][2] * depth.y + _projection[2][2] * depth.z +
                    _projection[3][2] * depth.w;
    const float width = static_cast<float>(_view_width);
    const float height = static_cast<float>(_view_height);
    // Device coordinates times w give clip x and y at the entity's depth. The screen centre
    // therefore lands on the camera axis.
    const glm::vec4 clip((2.0f * screen.x - width) / width * w, (height - 2.0f * screen.y) / height * w, z, w);
    // For a projection whose z and w rows ignore x and y, as perspective and orthographic ones do,
    // the inverse returns w 1, so no division is needed.
    const glm::vec3 camera_point = glm::vec3(glm::inverse(_projection) * clip);
    return glm::vec3(glm::inverse(_view) * glm::vec4(camera_point, 1.0f));
}

}  // namespace ae
