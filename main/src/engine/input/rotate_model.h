// Turns an entity under a scroll. Without a rotation axis configured for the entity it turns
// freely: an arcball over twice the screen gives the finger's travel since the gesture began as a
// camera-space rotation, doubled, taken into world space and applied to the rotation the entity
// had at the start. With an axis it turns step by step about that axis only, within the entity's
// angle range when that range is valid.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/input/arc_ball.h"
#include "engine/input/interaction_model.h"

namespace ae {

class RotateModel : public BaseInteractionModel {
public:
    explicit RotateModel(Scene* scene);

    void apply(const GestureEvent* event, Entity* target) override;

private:
    void _begin(const GestureEvent& event, Entity& target);
    void _move(const GestureEvent& event, Entity& target);
    // False, the rotation unchanged, when the arcball gives no number.
    bool _free_step(const glm::mat4& camera, glm::quat& result);
    bool _axis_step(const glm::mat4& camera, Entity& target, glm::quat& result);
    // Whether the twist keeps the entity's accumulated angle about the axis within [min, max]
    // degrees; a refused twist becomes the identity.
    bool _range_accepts(const Entity& target, float min, float max);

    glm::vec2 _anchor;
    glm::vec2 _drag_point{0.0f};
    ArcBall _arc_ball;
    glm::vec2 _current_touch{0.0f};
    glm::vec2 _previous_touch{0.0f};
    glm::vec2 _start_touch{0.0f};
    glm::quat _start_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat _rotation_step{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat _twist{1.0f, 0.0f, 0.0f, 0.0f};
    glm::mat4 _view{1.0f};
    glm::mat4 _projection{1.0f};
    bool _axis_mode = false;
    glm::vec3 _axis{0.0f};
};

// A rotation given in the camera's space as the same turn in world space (`camera` is the
// camera's world matrix).
glm::quat camera_to_world_rotation(const glm::quat& rotation, const glm::mat4& camera);
// The part of the rotation about the axis; identity when it has none.
glm::quat twist_about_axis(const glm::quat& rotation, const glm::vec3& axis);

}  // namespace ae
