/*
 * Implements the plane drag. apply reads the camera at each event, and a begin records the touch
 * and where the entity sits relative to the distance band. Each move casts the previous and
 * current touch centres onto the plane and moves the entity by their difference, after the step,
 * far-plane and band limits. An end reports the move. The matrices, camera foot, touches and hits
 * are kept between calls, so each move step depends on the state the previous step left.
 */
#include "engine/input/plane_move_model.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec4.h"
#include "engine/input/ray_caster.h"
#include "engine/rendering/geometry/frustum.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"

namespace ae {

namespace {

// Size of the landscape camera image that camera_image_point maps onto.
constexpr float k_image_width = 1280.0f;
constexpr float k_image_height = 720.0f;

// True when all eight corners of the box, shifted by offset, have a non-negative signed distance
// to the plane; bits 0, 1 and 2 of the corner index pick the sign on x, y and z, so corner 5
// (binary 101) is center + (+hx, -hy, +hz).
bool all_in_front(const Plane& plane, const EntityBox& box, const glm::vec3& offset) {
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        if (plane.signed_distance(box.center + sign * box.half_extents + offset) < 0.0f) return false;
    }
    return true;
}

}  // namespace

PlaneMoveModel::PlaneMoveModel(Scene* scene) : BaseInteractionModel(scene, INTERACTION_PLANE_MOVE) {
    declare_properties();
}

void PlaneMoveModel::declare_properties() {
    declare_property("move_plane", typeid(ARVec4));
    declare_property("limit_radius_enabled", typeid(bool));
    declare_property("limit_radius", typeid(ARVec2));
    declare_property("limit_step_length_enabled", typeid(bool));
    declare_property("limit_step_length", typeid(float));
    declare_property("limit_far_frustum_enabled", typeid(bool));
    declare_property("move_end_callback_enabled", typeid(bool));
}

// Unknown keys are ignored; the value must point to the type declared for its key, since each
// branch casts it without a check.
void PlaneMoveModel::on_set_property(const std::string& key, const std::string&, const std::string&,
                                     const void* value) {
    if (key == "move_plane") {
        const auto& plane = *static_cast<const ARVec4*>(value);
        _plane.set_normal(glm::vec3(plane.x, plane.y, plane.z));
        _plane.set_distance(plane.w);
    } else if (key == "limit_radius_enabled") {
        _limit_radius_enabled = *static_cast<const bool*>(value);
    } else if (key == "limit_radius") {
        const auto& radius = *static_cast<const ARVec2*>(value);
        _radius_min = radius.x;
        _radius_max = radius.y;
    } else if (key == "limit_step_length_enabled") {
        _limit_step_length_enabled = *static_cast<const bool*>(value);
    } else if (key == "limit_step_length") {
        _step_length = *static_cast<const float*>(value);
    } else if (key == "limit_far_frustum_enabled") {
        _limit_far_frustum_enabled = *static_cast<const bool*>(value);
    } else if (key == "move_end_callback_enabled") {
        _move_end_callback_enabled = *static_cast<const bool*>(value);
    }
}

void PlaneMoveModel::on_get_property(const std::string& key, const std::string&, const std::string&, void* out) {
    if (key == "move_plane") {
        const glm::vec3& normal = _plane.get_normal();
        *static_cast<ARVec4*>(out) = ARVec4(normal.x, normal.y, normal.z, _plane.get_distance());
    } else if (key == "limit_radius_enabled") {
        *static_cast<bool*>(out) = _limit_radius_enabled;
    } else if (key == "limit_radius") {
        *static_cast<ARVec2*>(out) = ARVec2(_radius_min, _radius_max);
    } else if (key == "limit_step_length_enabled") {
        *static_cast<bool*>(out) = _limit_step_length_enabled;
    } else if (key == "limit_step_length") {
        *static_cast<float*>(out) = _step_length;
    } else if (key == "limit_far_frustum_enabled") {
        *static_cast<bool*>(out) = _limit_far_frustum_enabled;
    } else if (key == "move_end_callback_enabled") {
        *static_cast<bool*>(out) = _move_end_callback_enabled;
    }
}

// Unlike the "limit_radius_enabled" key, this can only switch the band on; false leaves the radii
// and the switch as they were.
void PlaneMoveModel::set_limit_radius(bool enable, float min, float max) {
    if (!enable) return;
    _radius_min = min;
    _radius_max = max;
    _limit_radius_enabled = true;
}

void PlaneMoveModel::apply(const GestureEvent* event, Entity* target) {
    // The script camera's matrices are the perspective camera's; a scene without one has nothing
    // to cast through, so the step does nothing.
    if (!event || !target || !read_camera(_view, _projection)) return;
    switch (event->get_phase()) {
        case GESTURE_PHASE_BEGIN: {
            touch_center(*event, _previous_touch);
            const float distance = glm::distance(_camera_foot, world_position(*target));
            // The entity's distance from the camera foot, as the last move step stored it,
            // classifies the start: with a band of 2..10, a distance of 12 gives BEYOND_MAX.
            _radius_state = distance < _radius_min ? WITHIN_MIN : distance > _radius_max ? BEYOND_MAX : INSIDE_BAND;
            // An entity starting outside an enabled band is in returning mode: later moves are
            // taken only when accepts_move allows them, until one lands it inside the band.
            if (_limit_radius_enabled && _radius_state != INSIDE_BAND) _returning = true;
            break;
        }
        case GESTURE_PHASE_MOVE: _move(*event, *target); break;
        case GESTURE_PHASE_END: _end(*target); break;
        default: break;
    }
}

void PlaneMoveModel::_move(const GestureEvent& event, Entity& target) {
    touch_center(event, _current_touch);
    // An unchanged centre has nothing to move; _previous_touch stays, so the next differing centre
    // is measured from the last one used.
    if (_current_touch == _previous_touch) return;
    _camera_position = camera_position(_view);
    _camera_foot = _plane.project_point(_camera_position);
    const Cast previous = _cast(_previous_touch);
    const Cast current = _cast(_current_touch);
    _previous_hit = previous.hit;
    _current_hit = current.hit;
    // A step where either cast failed, or where only one was mirrored, moves nothing, yet the
    // previous touch still advances to the current one.
    if (previous.valid && current.valid && previous.mirrored == current.mirrored) {
        glm::vec3 move = _current_hit - _previous_hit;
        const int side = _plane.classify_direction(_camera_position);
        // When classify_direction reports 2 or 3 for the camera, the difference between two
        // mirrored hits is negated.
        if ((side == 2 || side == 3) && current.mirrored) move = -move;
        if (_limit_step_length_enabled) {
            const float length = glm::length(move);
            // A step longer than the limit keeps its direction but takes _step_length as its
            // length: with a limit of 80, a move of length 100 is scaled by 0.8.
            if (length > std::fabs(_step_length)) move = move / length * _step_length;
        }
        // A refusal returns before the touch update at the end, so the next step is measured from
        // the older touch.
        if (_limit_far_frustum_enabled && !_far_plane_accepts(target, move)) return;
        const glm::vec3 position = world_position(target);
        if (_limit_radius_enabled) {
            if (_returning) {
                // While returning, a move leading further from the band is dropped the same way.
                // Once the moved position falls within min..max, the entity is back inside and
                // normal band following resumes.
                if (!accepts_move(&target, move)) return;
                const float distance = glm::distance(_camera_foot, position + move);
                if (distance >= _radius_min && distance <= _radius_max) {
                    _radius_state = INSIDE_BAND;
                    _returning = false;
                }
            } else {
                _follow_band(target, move);
            }
        }
        target.set_world_position(position + move);
    }
    _previous_touch = _current_touch;
}

void PlaneMoveModel::_end(Entity& target) {
    send_model_event(target.get_name(), "model_move");
    // The image-point callback needs the option on, a scene, and the scene's touch zone off.
    if (!_move_end_callback_enabled || !_scene || _scene->get_user_interaction_config().enable_touch_zone) return;
    const glm::vec3 position = world_position(target);
    const float distance = glm::distance(camera_position(_view), position);
    const glm::vec2 point = camera_image_point(position);
    ArBridge::get_instance()->on_interaction_finish(point.x, point.y, distance);
}

glm::vec2 PlaneMoveModel::camera_image_point(const glm::vec3& point) const {
    const glm::vec4 clip = _projection * _view * glm::vec4(point, 1.0f);
    const float ndc_x = clip.x / clip.w;
    const float ndc_y = clip.y / clip.w;
    const float width = static_cast<float>(_view_width);
    const float height = static_cast<float>(_view_height);
    // NDC becomes view pixels, then rows and columns are reversed and swapped. On a 1080 x 1920
    // view, the centre (NDC 0,0) gives row 960 and column 540, so ((1920-960)*1280/1920,
    // (1080-540)*720/1080) = (640, 360).
    const float row = (ndc_y * 0.5f + 0.5f) * height;
    const float column = (ndc_x * 0.5f + 0.5f) * width;
    // The portrait screen turned onto the landscape camera image.
    return {(height - row) * k_image_width / height, (width - column) * k_image_height / width};
}

PlaneMoveModel::Cast PlaneMoveModel::_cast(const glm::vec2& point) const {
    Cast cast;
    if (!_scene || !_scene->find_active_camera(PROJECTION_PERSPECTIVE)) return cast;
    const RayCaster caster(_scene);
    const Ray ray = caster.ray_from_screen(point);
    // Ray::intersects gives 0 for an origin on the plane and -1 for a parallel ray or one pointing
    // away, so t >= 0 is a hit in front.
    const float t = ray.intersects(_plane);
    if (t >= 0.0f) {
        cast.hit = ray.get_origin() + t * ray.get_direction();
        cast.valid = true;
        return cast;
    }
    // The plane lies behind the camera's rays or parallel to them: its mirror through the camera
    // lies in front, and the point found there is put back onto the plane.
    const glm::vec3 origin = camera_position(_view);
    // c is the camera's distance to the plane. The distance term is shifted by 2c according to the
    // side classify_direction reports, then the normal is flipped to form the mirror; for other
    // side values only the normal flips.
    const float c = glm::distance(origin, _plane.project_point(origin));
    Plane mirror(_plane);
    const int side = _plane.classify_direction(origin);
    if (side == 3) mirror.set_distance(mirror.get_distance() - 2.0f * c);
    if (side == 2) mirror.set_distance(mirror.get_distance() + 2.0f * c);
    mirror.set(-mirror.get_normal(), mirror.get_distance());
    const float t2 = ray.intersects(mirror);
    if (t2 < 0.0f) return cast;
    // The mirror hit is projected back onto the real plane, so both kinds of cast give points on
    // it, and it is marked mirrored so _move never pairs it with a direct hit.
    cast.hit = _plane.project_point(ray.get_origin() + t2 * ray.get_direction());
    cast.valid = true;
    cast.mirrored = true;
    return cast;
}

bool PlaneMoveModel::_far_plane_accepts(Entity& entity, const glm::vec3& move) const {
    const Frustum frustum(_projection * _view);
    const Plane& far_plane = frustum.get_far_plane();
    const EntityBox box = entity.calculate_bounds(false);
    // An entity wholly on the non-negative side of the far plane may move only while it stays so;
    // one already crossing it may move only toward the camera.
    if (all_in_front(far_plane, box, glm::vec3(0.0f))) return all_in_front(far_plane, box, move);
    const glm::vec3 position = world_position(entity);
    const glm::vec3 camera = camera_position(_view);
    return glm::distance(position + move, camera) < glm::distance(position, camera);
}

bool PlaneMoveModel::accepts_move(Entity* entity, const glm::vec3& move) const {
    if (!entity) return false;
    const glm::vec3 position = world_position(*entity);
    const float before = glm::distance(_camera_foot, position);
    const float after = glm::distance(_camera_foot, position + move);
    // With a band of 2..10: at 12, a move to 13 is refused and one to 11 accepted; at 1, a move to
    // 0.5 is refused. A position inside the band accepts any move.
    if (before < after && before > _radius_max) return false;
    if (after < before && before < _radius_min) return false;
    return true;
}

void PlaneMoveModel::_follow_band(Entity& entity, glm::vec3& move) {
    if (_radius_state == INSIDE_BAND) {
        // Inside the band, a move crossing a bound is still taken in full this step, but the state
        // and the finger's distance from the foot at the crossing are recorded for the sliding
        // that follows.
        const float distance = glm::distance(_camera_foot, world_position(entity) + move);
        if (distance < _radius_min || distance > _radius_max) {
            _radius_state = distance < _radius_min ? WITHIN_MIN : BEYOND_MAX;
            _saved_hit_distance = glm::distance(_camera_foot, _current_hit);
        }
        return;
    }
    // The finger coming back past where it crossed the band ends the sliding; this step still
    // slides.
    const float finger = glm::distance(_camera_foot, _current_hit);
    // For example, after crossing beyond max with the finger at 12, a finger back at 11.5 ends the
    // sliding.
    if ((_radius_state == BEYOND_MAX && finger < _saved_hit_distance) ||
        (_radius_state == WITHIN_MIN && finger > _saved_hit_distance)) {
        _radius_state = INSIDE_BAND;
    }
    // Both hits are pulled radially onto the band, so the move becomes their difference along it
    // rather than the finger's.
    _previous_hit = _clamp_into_band(_previous_hit);
    _current_hit = _clamp_into_band(_current_hit);
    move = _current_hit - _previous_hit;
}

glm::vec3 PlaneMoveModel::_clamp_into_band(const glm::vec3& point) const {
    const glm::vec3 offset = point - _camera_foot;
    const float r = glm::length(offset);
    // The foot itself has no direction to push along.
    if (!(r > 0.0f)) return point;
    // A point beyond max is pulled along its direction from the foot to distance max: an offset of
    // (6,8,0), length 10, with max 5 becomes (3,4,0).
    if (r > _radius_max) return _camera_foot + offset / r * _radius_max;
    if (r < _radius_min) return _camera_foot + offset / r * _radius_min;
    return point;
}

}  // namespace ae
