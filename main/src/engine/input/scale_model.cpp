/*
 * Scales an entity during a pinch whose gesture kind is bound to up or down. Each move times
 * itself against the previous event and turns the two fingers' travel over that time into a growth
 * factor. The factor is optionally stretched by the entity's distance from the camera and inverted
 * for a down pinch. The new scale is applied only when every axis stays within the entity's
 * bounds. The two distance-factor switches are the model's declared properties.
 */
#include "engine/input/scale_model.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/base/data/gesture_event.h"
#include "engine/base/utils/clock.h"
#include "engine/system/world/entity.h"

namespace ae {

namespace {

// Milliseconds x pixels per doubling of the scale.
constexpr float k_doubling_divisor = 500.0f;
// The camera distance at which the distance factor leaves the growth as it is.
constexpr float k_distance_unit = 2336.0f;
// The first move of a pinch has no previous event to time against.
constexpr int k_first_elapsed_ms = 20;

}  // namespace

ScaleModel::ScaleModel(Scene* scene) : BaseInteractionModel(scene, INTERACTION_SCALE) { declare_properties(); }

void ScaleModel::declare_properties() {
    declare_property("up_distance_factor_enabled", typeid(bool));
    declare_property("down_distance_factor_enabled", typeid(bool));
}

void ScaleModel::on_set_property(const std::string& key, const std::string&, const std::string&, const void* value) {
    // The value is read as a bool for either key and stored as 0 or 1.
    const int flag = *static_cast<const bool*>(value) ? 1 : 0;
    if (key == "up_distance_factor_enabled") _up_distance_factor_enabled = flag;
    if (key == "down_distance_factor_enabled") _down_distance_factor_enabled = flag;
}

void ScaleModel::on_get_property(const std::string& key, const std::string&, const std::string&, void* out) {
    if (key == "up_distance_factor_enabled") *static_cast<bool*>(out) = _up_distance_factor_enabled == 1;
    if (key == "down_distance_factor_enabled") *static_cast<bool*>(out) = _down_distance_factor_enabled == 1;
}

void ScaleModel::set_gesture_direction(int kind, int direction) {
    if (direction == SCALE_UP) {
        // After set_gesture_direction(3, SCALE_UP), a kind 3 that was bound to down becomes
        // unbound (-1).
        if (_down_kind == kind) _down_kind = -1;
        _up_kind = kind;
    } else if (direction == SCALE_DOWN) {
        if (_up_kind == kind) _up_kind = -1;
        _down_kind = kind;
    }
}

void ScaleModel::apply(const GestureEvent* event, Entity* target) {
    if (!event || !target) return;
    switch (event->get_phase()) {
        case GESTURE_PHASE_BEGIN:
            _elapsed = k_first_elapsed_ms;
            // The first move's elapsed time is measured from this begin event.
            _previous_time = current_time_ms();
            break;
        case GESTURE_PHASE_MOVE: _move(*event, *target); break;
        case GESTURE_PHASE_END:
            // The model event is sent only when the end event carries its flag.
            if (event->get_flag()) send_model_event(target->get_name(), "model_scale");
            _elapsed = 0;
            break;
        default: break;
    }
}

void ScaleModel::_move(const GestureEvent& event, Entity& target) {
    const int64_t now = current_time_ms();
    // The clock wraps at 2^32: the difference is taken modulo that.
    const uint32_t elapsed = static_cast<uint32_t>(now - _previous_time);
    _elapsed = static_cast<int>(elapsed);
    _previous_time = now;
    float factor = 1.0f;
    const auto& points = event.get_touch_points();
    if (points.size() == 2) {
        // The travel is the sum of the lengths of each point's (p, q) pair. A travel of 10 over 25
        // ms gives the exponent 10 × 25 / 500 = 0.5, and a factor of about 1.414.
        const float travel = static_cast<float>(std::hypot(static_cast<double>(points[0].p), points[0].q)) +
                             static_cast<float>(std::hypot(static_cast<double>(points[1].p), points[1].q));
        factor = std::pow(2.0f, travel * static_cast<float>(elapsed) / k_doubling_divisor);
        if (std::isnan(factor)) factor = 1.0f;
    }
    const int kind = event.get_kind();
    // A kind bound to neither direction leaves the entity unchanged.
    if (kind == _up_kind) {
        if (_up_distance_factor_enabled) factor = _distance_factor(factor, target);
    } else if (kind == _down_kind) {
        if (_down_distance_factor_enabled) factor = _distance_factor(factor, target);
        // The inversion comes after the distance factor, so a far entity shrinks faster too: 1.414
        // becomes 0.707.
        factor = 1.0f / factor;
    } else {
        return;
    }
    const glm::vec3 scale = target.get_world_scale() * factor;
    const float max = target.get_max_scale();
    const float min = target.get_min_scale();
    for (int i = 0; i < 3; ++i) {
        // A max of zero or below sets no upper bound, and a negative min sets no lower bound. One
        // axis outside the bounds drops the whole step.
        if (max > 0.0f && scale[i] > max) return;
        if (min >= 0.0f && scale[i] < min) return;
    }
    target.set_world_scale(scale);
}

float ScaleModel::_distance_factor(float factor, const Entity& target) {
    glm::mat4 projection;
    // Without a camera, or for a factor of 1 or below (or NaN), the factor is returned unchanged.
    // The projection is read and then ignored.
    if (!read_camera(_view, projection) || !(factor > 1.0f)) return factor;
    const float distance = glm::distance(world_position(target), camera_position(_view));
    // At twice the unit distance, 4672, a factor of 1.414 becomes 2 × 0.414 + 1 = 1.828. Nearer
    // than 2336, the growth shrinks toward 1.
    return distance / k_distance_unit * (factor - 1.0f) + 1.0f;
}

}  // namespace ae
