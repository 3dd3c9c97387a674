/*
 * Rotates an entity while a gesture moves, in one of two modes chosen at the gesture's begin. In
 * free mode each move recomputes an absolute turn from the start touch and applies it to the start
 * rotation, so errors do not accumulate. In axis mode each move turns by the increment since the
 * previous touch, keeps only its twist about the configured axis, and may refuse it when a valid
 * angle range would be left. The arcball, touch points and quaternions are fields shared between
 * _begin and the per-move steps. A move whose arcball result is NaN changes nothing.
 */
#include "engine/input/rotate_model.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/base/data/gesture_event.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/entity_interaction_info.h"

namespace ae {

namespace {

// This is 180 / pi, rounded.
constexpr float k_degrees_per_radian = 57.29578f;
// glm takes w first, so this is the identity.
const glm::quat k_identity(1.0f, 0.0f, 0.0f, 0.0f);

bool has_nan(const glm::quat& q) {
    return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w);
}

// The quaternion's own axis; (0, 0, 1) for a rotation without one.
glm::vec3 own_axis(const glm::quat& q) {
    // For a unit quaternion, 1 - w² is the squared sine of the half angle, so this division yields
    // a unit axis. The value s is not positive when w is ±1, that is, when there is no turn.
    const float s = 1.0f - q.w * q.w;
    return s > 0.0f ? glm::vec3(q.x, q.y, q.z) / std::sqrt(s) : glm::vec3(0.0f, 0.0f, 1.0f);
}

// Both bounds in degrees; a range that cannot be meant limits nothing.
bool valid_range(float min, float max) {
    // The range must straddle zero and stay inside (-180, 180): (-90, 90) and (0, 90) pass, while
    // (10, 90) and (-90, 180) fail.
    return min < max && std::fabs(min - max) > 1e-6f && max < 180.0f && min <= 0.0f && min > -180.0f && max >= 0.0f;
}

}  // namespace

glm::quat camera_to_world_rotation(const glm::quat& rotation, const glm::mat4& camera) {
    const glm::vec3 axis = glm::normalize(own_axis(rotation));
    // acos(w) is the half angle. It is kept as is, and only the axis is carried into world space
    // by the camera's 3x3 part.
    const float angle = std::acos(rotation.w);
    const glm::vec3 world_axis = glm::normalize(glm::mat3(camera) * axis);
    const glm::vec3 v = world_axis * std::sin(angle);
    return glm::quat(std::cos(angle), v.x, v.y, v.z);
}

glm::quat twist_about_axis(const glm::quat& rotation, const glm::vec3& axis) {
    // Projects the quaternion's vector part onto the axis and keeps w. A 90° turn about x, tested
    // against a z axis, gives (0.707, 0, 0, 0), which normalises to the identity.
    const glm::vec3 t = axis * (glm::dot(glm::vec3(rotation.x, rotation.y, rotation.z), axis) / glm::dot(axis, axis));
    const glm::quat twist(rotation.w, t.x, t.y, t.z);
    const float length = glm::length(twist);
    return length > 0.0f ? twist / length : k_identity;
}

// The anchor sits at (screen width, screen height), which is the centre of the arcball's bounds of
// twice the screen.
RotateModel::RotateModel(Scene* scene)
    : BaseInteractionModel(scene, INTERACTION_ROTATE),
      _anchor(static_cast<float>(_screen_width), static_cast<float>(_screen_height)) {
    _arc_ball.set_bounds(2.0f * _screen_width, 2.0f * _screen_height);
}

void RotateModel::apply(const GestureEvent* event, Entity* target) {
    if (!event || !target) return;
    switch (event->get_phase()) {
        case GESTURE_PHASE_BEGIN: _begin(*event, *target); break;
        case GESTURE_PHASE_MOVE: _move(*event, *target); break;
        // The end phase only reports the rotation and leaves the entity as it is.
        case GESTURE_PHASE_END: send_model_event(target->get_name(), "model_rotate"); break;
        default: break;
    }
}

void RotateModel::_begin(const GestureEvent& event, Entity& target) {
    touch_center(event, _start_touch);
    _previous_touch = _start_touch;
    _start_rotation = target.get_world_rotation();
    _rotation_step = k_identity;
    _twist = k_identity;
    // The array starts at zero, so a zero result selects free mode.
    float axis[3] = {0.0f, 0.0f, 0.0f};
    EntityInteractionInfo::get_instance()->get_value(target.get_name(), "world_rotate_axis", axis);
    const glm::vec3 configured(axis[0], axis[1], axis[2]);
    _axis_mode = configured != glm::vec3(0.0f);
    _axis = _axis_mode ? glm::normalize(configured) : glm::vec3(0.0f);
    const float scale = _axis_mode ? 1.0f : 2.0f;
    _arc_ball.set_factors(scale * _screen_width, scale * _screen_height);
}

void RotateModel::_move(const GestureEvent& event, Entity& target) {
    touch_center(event, _current_touch);
    // Without a camera or any finger travel nothing happens. _previous_touch then keeps its value,
    // so the next move is measured from it.
    if (!read_camera(_view, _projection) || _current_touch == _previous_touch) return;
    const glm::mat4 camera = glm::inverse(_view);
    glm::quat result = target.get_world_rotation();
    if (!(_axis_mode ? _axis_step(camera, target, result) : _free_step(camera, result))) return;
    if (has_nan(result)) return;
    target.set_world_rotation(result);
    _previous_touch = _current_touch;
}

bool RotateModel::_free_step(const glm::mat4& camera, glm::quat& result) {
    // The drag point carries the whole travel since the begin, while the click stays at the
    // anchor, so the arcball always gives the full turn from the start.
    _drag_point = _anchor + (_current_touch - _start_touch);
    _arc_ball.click(_anchor);
    const glm::quat q = _arc_ball.drag(_drag_point);
    if (has_nan(q)) return false;
    // The arcball's turn, doubled once more: the free turn follows the finger at twice its pace.
    const glm::vec3 axis = own_axis(q);
    const float angle = std::acos(q.w);
    // An arcball turn of 10° (w = cos 5°) becomes a turn of 20° (w = cos 10°).
    const glm::vec3 v = axis * std::sin(2.0f * angle);
    _rotation_step = camera_to_world_rotation(glm::quat(std::cos(2.0f * angle), v.x, v.y, v.z), camera);
    // Pre-multiplying applies the world-space step after the start rotation.
    result = _rotation_step * _start_rotation;
    return true;
}

bool RotateModel::_axis_step(const glm::mat4& camera, Entity& target, glm::quat& result) {
    // Moving the anchor to the previous touch makes the arcball give only this move's increment.
    // Applying it to the current rotation then accumulates the steps.
    _anchor = _previous_touch;
    _drag_point = _current_touch;
    _arc_ball.click(_anchor);
    const glm::quat q = _arc_ball.drag(_drag_point);
    if (has_nan(q)) return false;
    _rotation_step = q;
    _twist = twist_about_axis(camera_to_world_rotation(q, camera), _axis);
    float range[2] = {0.0f, 0.0f};
    EntityInteractionInfo::get_instance()->get_value(target.get_name(), "world_rotate_limit_range", range);
    const glm::quat current = target.get_world_rotation();
    // A refused twist leaves the rotation as it is. Otherwise the twist is applied even when
    // _range_accepts is not consulted.
    result = valid_range(range[0], range[1]) && !_range_accepts(target, range[0], range[1]) ? current : _twist * current;
    return true;
}

bool RotateModel::_range_accepts(const Entity& target, float min, float max) {
    float increment = 2.0f * std::acos(_twist.w) * k_degrees_per_radian;
    // A twist of 10° about the reversed axis gives an increment of -10.
    if (glm::dot(own_axis(_twist), _axis) < 0.0f) increment = -increment;
    const glm::quat about = twist_about_axis(target.get_world_rotation(), _axis);
    // Measured without sign, from 0 to 360 degrees.
    const float current = 2.0f * std::acos(about.w) * k_degrees_per_radian;
    // With range (-45, 45), a current angle of 30° and an increment of 20°, the next angle is 50°.
    // That is refused, and the twist is reset.
    if (current < min || current > max) return false;
    const float next = glm::dot(own_axis(about), _axis) >= 0.0f ? current + increment : current - increment;
    if (next > max || next < min) {
        _twist = k_identity;
        return false;
    }
    return true;
}

}  // namespace ae
