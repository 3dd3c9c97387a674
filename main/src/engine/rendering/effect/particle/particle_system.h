// One running particle effect: settings read from a JSON file, an emitter, render data, a fixed
// array of particles (the live ones at the front), index data built once, and sub-systems that
// start at a particle's birth (and follow it) or where it dies. The particle component updates
// and draws it once a frame while its entity is visible.
//
// Everything runs on the render thread. All systems share one step accumulator: an update moves
// particles only once 8 ms have gathered over all systems' updates, so a frame above 125 frames a
// second may move one system by another's time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/rendering/effect/particle/particle_emitter.h"

namespace ae {

class NyxaMaterial;
class ParticleComponent;
class ParticleRenderData;
class ParticleSubEmitters;
struct NyxaMesh;
struct ParticleBlend;
struct ParticleJsonModel;

class ParticleSystem {
public:
    // Reads and parses the settings file and initialises from it; a missing or broken file logs
    // "JSON File Error" and leaves the system not loaded. The loader record is not read.
    ParticleSystem(ParticleComponent* owner, const std::string& settings_path, const void* loader_settings = nullptr);
    // A sub-system, initialised from its sub-emitter settings.
    ParticleSystem(ParticleComponent* owner, const ParticleJsonModel& settings);
    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Null settings log and leave the system not loaded.
    void init(const ParticleJsonModel* settings);
    // Advances by `elapsed_ms`: cycle bookkeeping, emission, particle motion, sub-systems.
    void update(uint32_t elapsed_ms);
    // Enters this frame's draw in the render queue, then the sub-systems'.
    void draw();
    // Emits `count` particles now (fewer when the array fills up), visible or not, loaded or not.
    void emit_particles(int32_t count);

    // Property setters: they change what particles born later get.
    void set_emitter_position(const glm::vec3& position);
    void set_emitter_rotation_axis(const glm::vec3& axis);
    void set_emitter_rotation_axis_variance(const glm::vec3& variance);
    void set_emitter_rotation_angle_min(float degrees);
    void set_emitter_rotation_angle_max(float degrees);
    void set_shape_stretch_scale(const glm::vec3& scale);
    void set_emit_status(bool enabled);
    void set_emission_rate(float rate);
    void set_particle_stretch_scale(const glm::vec3& scale);
    void set_particle_velocity(const glm::vec3& velocity);
    void set_particle_velocity_var(const glm::vec3& variance);
    void set_particle_acceleration(const glm::vec3& acceleration);
    void set_particle_acceleration_var(const glm::vec3& variance);
    // Start min, start max, end min, end max.
    void set_particle_size(const glm::vec4& sizes);
    void set_particle_color_start(const glm::vec4& colour);
    void set_particle_color_start_var(const glm::vec4& variance);
    void set_particle_color_end(const glm::vec4& colour);
    void set_particle_color_end_var(const glm::vec4& variance);
    void set_spin_angle_min(float degrees);
    void set_spin_angle_max(float degrees);

    bool is_loaded() const { return _loaded; }
    void set_loaded(bool loaded) { _loaded = loaded; }
    uint32_t get_particle_count_max() const { return _particle_count_max; }
    // Refused, with a log line, above the size the particle array was made with.
    void set_particle_count_max(uint32_t count);
    uint32_t get_live_count() const { return _live_count; }
    const Particle* get_particles() const { return _particles.get(); }
    Particle* get_particles() { return _particles.get(); }
    bool is_shader_effect() const { return _shader_effect; }
    void set_shader_effect(bool effect) { _shader_effect = effect; }
    bool uses_gl_points() const { return _use_gl_points; }
    ParticleEmitter* get_emitter() const { return _emitter.get(); }
    ParticleRenderData* get_render_data() const { return _render_data.get(); }
    const std::shared_ptr<NyxaMesh>& get_mesh() const { return _mesh; }
    const std::shared_ptr<NyxaMaterial>& get_material() const { return _material; }
    const std::string& get_name() const { return _name; }
    uint32_t get_elapsed() const { return _elapsed; }
    int32_t get_wide_indices() const { return _wide_indices; }
    uint32_t get_parent_particle_id() const { return _parent_particle_id; }
    bool is_owner_visible() const;
    const std::vector<std::unique_ptr<ParticleSystem>>& get_birth_sub_systems() const { return _birth; }
    const std::vector<std::unique_ptr<ParticleSystem>>& get_collision_sub_systems() const { return _collision; }
    const std::vector<std::unique_ptr<ParticleSystem>>& get_death_sub_systems() const { return _death; }

    void start_birth_sub_systems(const Particle& particle);
    void start_collision_sub_systems(const Particle& particle);
    void start_death_sub_systems(const Particle& particle);
    void update_sub_systems(uint32_t elapsed_ms);
    void remove_birth_sub_systems(uint32_t particle_id);
    void draw_sub_systems();

    // Drawing pieces, also used alone.
    // "u_cameraUp", "u_modelCameraPosition" and "u_billboardImuType" from (billboard type, IMU
    // type, points, 0) and the camera position in the owner's space.
    void set_camera_uniforms(const glm::vec4& parameters, const glm::vec3& camera_position);
    // Four vertices of 17 floats for each live particle.
    void build_quad_vertices(float* vertices, const glm::vec3& camera_position) const;
    static void apply_blend_mode(const ParticleBlend& blend, NyxaMaterial& material);

    // Floats of one particle vertex: position, colour, texture coordinate, tangent, bitangent.
    static constexpr uint32_t k_vertex_floats = 17;
    static constexpr uint32_t k_vertex_bytes = k_vertex_floats * sizeof(float);
    // Moves happen only once this many milliseconds have gathered over all systems.
    static constexpr int32_t k_min_step_ms = 8;

    static int32_t get_step_accumulator() { return _s_step_accumulator; }
    static double get_effect_time() { return _s_effect_time; }
    // Back to the start-up values of the shared accumulator and effect time.
    static void reset_shared_state();

private:
    glm::mat4 owner_world_matrix() const;
    // Emits up to `count` into the free slots, then starts the birth sub-systems of the new ones.
    void emit_into_free_slots(double count);
    void start_sub_systems(const ParticleSubEmitters& records, std::vector<std::unique_ptr<ParticleSystem>>& into,
                           const Particle& particle);
    void advance_particle(Particle& particle, float dt_seconds);
    bool submit_particles();
    void draw_shader_effect();

    ParticleComponent* _owner;
    std::shared_ptr<NyxaMesh> _mesh;
    std::shared_ptr<NyxaMaterial> _material;
    std::string _name = "unknown_particle_system";
    std::vector<uint8_t> _index_data;
    float _screen_quad[4 * 7] = {};
    uint32_t _particle_count_max = 50;
    uint32_t _particle_capacity = 0;
    uint32_t _live_count = 0;
    bool _shader_effect = false;
    bool _use_gl_points = false;
    bool _loaded = false;
    float _emission_accumulator = 0;
    uint32_t _elapsed = 0;
    std::unique_ptr<ParticleEmitter> _emitter;
    std::unique_ptr<Particle[]> _particles;
    std::unique_ptr<ParticleRenderData> _render_data;
    std::unique_ptr<ParticleJsonModel> _settings;
    uint32_t _parent_particle_id = 0;
    int32_t _wide_indices = 0;
    std::vector<std::unique_ptr<ParticleSystem>> _birth;
    std::vector<std::unique_ptr<ParticleSystem>> _collision;
    std::vector<std::unique_ptr<ParticleSystem>> _death;

    static int32_t _s_step_accumulator;
    static double _s_effect_time;
};

}  // namespace ae
