// Where a particle system's particles are born and with which start values: a shape sampled in
// the owner's space (box, sphere, hemisphere, cone, cylinder, circle, mesh points), turned by a
// rotation drawn anew each emission cycle, with velocities along the settings' axes, away from
// the shape's centre, or given in camera space. The emission timing fields are read by the
// system's update, which decides how many particles to emit and when.
#pragma once

#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace ae {

class ParticleRenderData;
struct ParticleJsonModel;

struct Particle {
    uint32_t id = 0;  // links the particle to the birth sub-systems that follow it
    uint8_t has_birth_sub_systems = 0;
    glm::vec3 position{0};      // in the owner's space
    glm::vec3 velocity{0};      // units per second
    glm::vec3 acceleration{0};  // units per second squared
    glm::vec4 color_start{0}, color_mid{0}, color_end{0};
    glm::vec4 color{0};
    float spin_speed = 0;  // degrees per second
    glm::vec3 rotation_axis{0};
    float rotation_axis_speed = 0;  // degrees per second
    float spin_angle = 0;           // degrees
    int64_t life_total = 0;         // milliseconds
    int64_t life_remaining = 0;
    float size_start = 0, size_end = 0;
    float size = 0;
    uint32_t frame = 0;
    float frame_time = 0;  // seconds when looping, else a life fraction
};

// A uniform integer in [0, 2^31 - 1], from a fresh value of the system's random device.
uint32_t particle_random();

class ParticleEmitter {
public:
    ParticleEmitter() = default;
    virtual ~ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Shape (with that shape's parameters), stretch, timing, direction modes, position and the
    // rotation ranges from the settings.
    void init(const ParticleJsonModel& settings);
    // A negative rate becomes 20; a zero rate gives an interval of 1000 ms.
    void set_emission_rate(float rate);
    float get_emission_rate() const { return _emission_rate; }
    float get_interval() const { return _interval; }
    // The owner's world matrix and the camera's view of the last draw, for camera-mode directions.
    void set_model_matrix(const glm::mat4& matrix);
    void set_view_matrix(const glm::mat4& matrix);
    bool has_matrices() const { return _model_set && _view_set; }

    // A new random rotation for the next cycle.
    void randomize_rotation();
    const glm::mat4& get_rotation() const { return _rotation; }
    // Writes `count` particles at `live`, `live` + 1, ..., raising `live` for each. In camera mode
    // nothing is emitted before the first draw has given the matrices. The caller keeps `live` +
    // `count` within the array.
    void emit(uint32_t count, uint32_t& live, Particle* particles);
    // A point of the shape (before rotation and the emitter position), times the shape stretch.
    glm::vec3 sample_shape_position(int32_t shape) const;

    ParticleRenderData* render_data = nullptr;
    uint32_t emission_duration = 100;  // milliseconds of emitting per cycle
    uint32_t idle_duration = 0;        // milliseconds of pause per cycle
    uint32_t idle_duration_var = 0;    // carried, not used
    int32_t loop_count = -1;           // cycles to emit; negative: without end
    bool enabled = true;
    int32_t shape = 5;
    glm::vec3 position{0};
    double rotation_angle_min = 0, rotation_angle_max = 0;  // degrees
    glm::vec3 rotation_axis{0}, rotation_axis_var{0};
    int32_t velocity_mode = 0, acceleration_mode = 0;
    glm::vec3 shape_stretch{1};
    double box_x = 0, box_y = 0, box_z = 0;  // half-lengths
    double sphere_radius = 0, hemisphere_radius = 0;
    double cone_radius = 0, cone_angle = 0;  // full opening in degrees
    double cylinder_radius = 0, cylinder_height = 0;  // half-height
    double circle_out_radius = 0, circle_in_radius = 0;
    double mesh_scale = 0;
    std::string mesh_name;

private:
    // A start direction (velocity or acceleration) by its mode.
    glm::vec3 direction(int32_t mode, const glm::vec3& base, const glm::vec3& variance, const glm::vec3& offset,
                        const glm::mat4& camera_to_owner) const;

    float _emission_rate = 10;
    float _interval = 100;
    glm::mat4 _rotation{1.0f};
    glm::mat4 _model{0.0f};
    glm::mat4 _view{0.0f};
    bool _model_set = false;
    bool _view_set = false;
};

}  // namespace ae
