// Grows or shrinks an entity under a pinch: the faster the two fingers travel, the larger the
// step, doubling the scale for 500 milliseconds x pixels of travel. One pinch kind scales up and
// one down; with the distance factor on, a far entity grows faster, so that it seems to grow
// alike on screen. A step that would leave the entity's scale bounds is dropped whole.
#pragma once

#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>

#include "engine/input/interaction_model.h"

namespace ae {

enum ScaleDirection : int {
    SCALE_UP = 1,
    SCALE_DOWN = 2,
};

class ScaleModel : public BaseInteractionModel {
public:
    explicit ScaleModel(Scene* scene);

    void apply(const GestureEvent* event, Entity* target) override;

    // Keys "up_distance_factor_enabled" and "down_distance_factor_enabled" (bool).
    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

    // Binds the gesture kind to a direction; a kind is never both. Other directions change nothing.
    void set_gesture_direction(int kind, int direction);
    int get_up_kind() const { return _up_kind; }
    int get_down_kind() const { return _down_kind; }

private:
    void _move(const GestureEvent& event, Entity& target);
    float _distance_factor(float factor, const Entity& target);

    int _up_kind = -1;
    int _down_kind = -1;
    int _elapsed = 0;
    int64_t _previous_time = 0;
    glm::mat4 _view{1.0f};
    int _up_distance_factor_enabled = 0;
    int _down_distance_factor_enabled = 0;
};

}  // namespace ae
