// Makes its entity a camera: the entity's world matrix is the camera's pose (the view matrix is its
// inverse); the component holds the projection, bloom settings, viewport and sort switches, and a
// timed transition that moves the view smoothly to a target. Every frame it enters itself in the
// render queue, enabled or not, so the renderer sees every camera of the scene.
#pragma once

#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>

#include "engine/system/world/component_with_data.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

enum ProjectionType : uint8_t {
    PROJECTION_PERSPECTIVE = 0,
    PROJECTION_ORTHOGRAPHIC = 1,
};

// The view between A (t = 0) and B (t = 1): the rotation turned by t along the shortest arc, the
// translation moved linearly.
glm::mat4 interpolate_view_matrix(const glm::mat4& a, const glm::mat4& b, float t);

class CameraComponent : public Component<cproto::CameraComponentData> {
public:
    using Component::Component;

    void apply_data() override;
    void write_back() override;
    void update(float rate) override;
    void render(float rate) override;

    bool enabled = false;
    uint8_t projection_type = PROJECTION_PERSPECTIVE;
    // See CameraEntry for the meaning by projection type.
    std::array<float, 6> values{};
    int32_t bloom_blur_radius = 1;
    // The glow settings scripts keep on the camera beside the blur radius.
    bool bloom_enabled = false;
    float bloom_luminance_threshold = 0.0f;
    float bloom_intensity = 1.0f;
    std::array<float, 4> viewport{0.0f, 0.0f, 1.0f, 1.0f};
    int32_t first_sort_switch = 0;
    int32_t second_sort_switch = 1;

    void set_perspective(float fov, float near, float far);
    void set_orthographic(float left, float right, float bottom, float top, float near, float far);
    float get_fov() const { return values[0]; }
    float get_near() const { return projection_type == PROJECTION_PERSPECTIVE ? values[1] : values[4]; }
    float get_far() const { return projection_type == PROJECTION_PERSPECTIVE ? values[2] : values[5]; }

    glm::mat4 get_view_matrix() const;
    // A perspective projection takes its aspect from the screen size the engine reports.
    glm::mat4 get_projection_matrix() const;
    // Takes field of view, near and far from a perspective matrix.
    void apply_projection(const glm::mat4& projection);

    // Moves the view from the current one to `target` over `duration_ms`; a running transition ends
    // at its target first, and a duration of 0 starts nothing.
    void start_transition(const glm::mat4& target, int duration_ms);
    void start_transition_from(const glm::mat4& start, const glm::mat4& target, int duration_ms);
    // Ends a running transition at its target.
    void stop_transition();
    bool is_transition_running() const { return _running; }
    int get_transition_elapsed() const { return _elapsed; }

private:
    bool _running = false;
    glm::mat4 _start{1.0f};
    glm::mat4 _target{1.0f};
    int _duration = 0;
    int _elapsed = 0;
};

}  // namespace ae
