// Drags an entity along a plane: each touch is cast onto the plane (or, when the plane lies behind
// the camera's rays, onto its mirror through the camera) and the entity follows the difference of
// successive plane points. Optional limits: a distance band around the camera's foot on the plane,
// a longest step per event and the camera's far plane. At the end of a drag the platform learns
// the entity's point in its camera image, when asked to.
#pragma once

#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/input/interaction_model.h"
#include "engine/rendering/geometry/plane.h"

namespace ae {

class PlaneMoveModel : public BaseInteractionModel {
public:
    explicit PlaneMoveModel(Scene* scene);

    void apply(const GestureEvent* event, Entity* target) override;

    // Keys: "move_plane" (ARVec4: normal, distance), "limit_radius_enabled", "limit_radius"
    // (ARVec2: min, max), "limit_step_length_enabled", "limit_step_length" (float),
    // "limit_far_frustum_enabled", "move_end_callback_enabled".
    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

    Plane* get_plane() { return &_plane; }
    // The band rule for one move: refused when the entity lies beyond the band and the move takes
    // it further out, or inside the band and the move takes it closer in. Ignores whether the
    // band is switched on.
    bool accepts_move(Entity* entity, const glm::vec3& move) const;
    // Switches the band on with those radii; false changes nothing.
    void set_limit_radius(bool enable, float min, float max);

    // The point of the world point in the platform's landscape 1280 x 720 camera image, through
    // the matrices of the last step.
    glm::vec2 camera_image_point(const glm::vec3& point) const;

private:
    struct Cast {
        glm::vec3 hit{0.0f};
        bool valid = false;
        bool mirrored = false;
    };
    enum RadiusState { INSIDE_BAND = 0, BEYOND_MAX = 1, WITHIN_MIN = 2 };

    void _move(const GestureEvent& event, Entity& target);
    void _end(Entity& target);
    Cast _cast(const glm::vec2& point) const;
    bool _far_plane_accepts(Entity& entity, const glm::vec3& move) const;
    // May rewrite the move to slide along the band.
    void _follow_band(Entity& entity, glm::vec3& move);
    glm::vec3 _clamp_into_band(const glm::vec3& point) const;

    Plane _plane;
    glm::vec2 _current_touch{0.0f};
    glm::vec2 _previous_touch{0.0f};
    glm::vec3 _current_hit{0.0f};
    glm::vec3 _previous_hit{0.0f};
    glm::vec3 _camera_position{0.0f};
    glm::vec3 _camera_foot{0.0f};
    glm::mat4 _view{1.0f};
    glm::mat4 _projection{1.0f};
    bool _limit_radius_enabled = false;
    float _radius_min = 0.0f;
    float _radius_max = 3000.0f;
    int _radius_state = INSIDE_BAND;
    float _saved_hit_distance = 0.0f;
    bool _returning = false;
    bool _limit_step_length_enabled = false;
    float _step_length = 80.0f;
    bool _limit_far_frustum_enabled = false;
    bool _move_end_callback_enabled = false;
};

}  // namespace ae
