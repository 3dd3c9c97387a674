// The settings of one particle system as its JSON file gives them: counts, material and atlas,
// particle ranges, emission and emitter shape, rendering, and further settings records started at a
// particle's birth or death (sub-emitters, nested in the same format). Reading never fails as a
// whole: a bad value logs one line and leaves the default (or the earlier value) in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/utils/cjson_fwd.h"

namespace ae {

struct ParticleJsonModel;

// Sub-emitter records; copies are deep, so two systems never share one record.
class ParticleSubEmitters : public std::vector<std::shared_ptr<ParticleJsonModel>> {
public:
    ParticleSubEmitters() = default;
    ParticleSubEmitters(const ParticleSubEmitters& other);
    ParticleSubEmitters& operator=(const ParticleSubEmitters& other);
    ParticleSubEmitters(ParticleSubEmitters&&) = default;
    ParticleSubEmitters& operator=(ParticleSubEmitters&&) = default;
    ~ParticleSubEmitters() = default;
};

struct ParticleJsonModel {
    using Ref = std::shared_ptr<ParticleJsonModel>;

    enum BlendMode : int32_t { BLEND_NONE, BLEND_ALPHA, BLEND_ADDITIVE, BLEND_MULTIPLY, BLEND_SCREEN, BLEND_CUSTOM };
    enum Shape : int32_t { SHAPE_BOX, SHAPE_SPHERE, SHAPE_HEMISPHERE, SHAPE_CONE, SHAPE_CYLINDER, SHAPE_CIRCLE, SHAPE_MESH };
    enum DirectionMode : int32_t { MODE_AXIS, MODE_SHAPE, MODE_CAMERA };
    enum Billboard : int32_t { BILLBOARD_NONE, BILLBOARD, BILLBOARD_HORIZONTAL, BILLBOARD_VERTICAL };
    enum Stretch : int32_t { STRETCH_POSITION, STRETCH_SPEED, STRETCH_CONSTANT };

    // Particle arrays, index data and the per-frame vertex block grow with the count: 100,000
    // particles take about 18 MB of records and 27 MB of vertices a frame.
    static constexpr int32_t k_max_particle_count = 100000;
    // Above this, four vertices a particle no longer fit 16-bit indices.
    static constexpr int32_t k_max_narrow_particle_count = 16384;
    // The atlas table holds four floats a frame.
    static constexpr uint32_t k_max_frame_count = 65536;

    ParticleSubEmitters birth_sub_emitters;
    ParticleSubEmitters collision_sub_emitters;
    ParticleSubEmitters death_sub_emitters;
    std::string name;
    int32_t particle_count_max = 200;
    bool shader_effect = false;
    bool use_gl_points = false;
    std::string texture_name;
    std::string texture_sampler_name;
    std::string material_name;
    std::string texture_path;
    std::string shader_name;
    std::string shader_path;
    float size_start_min = 1, size_start_max = 40, size_end_min = 1, size_end_max = 1;
    float life_time_min = 1000, life_time_max = 1000;  // milliseconds
    // 0..255 until a read ends, 0..1 after.
    glm::vec4 color_start{255}, color_start_var{0}, color_mid{255}, color_mid_var{0}, color_end{255}, color_end_var{0};
    glm::vec3 velocity{300, 0, 0}, velocity_var{0}, acceleration{0}, acceleration_var{0};
    // Degrees per second.
    float spin_angle_min = 0, spin_angle_max = 0, rotation_axis_angle_min = 0, rotation_axis_angle_max = 0;
    glm::vec3 rotation_axis{0}, rotation_axis_var{0};
    uint32_t frame_random_offset = 0;
    int32_t frame_columns = 1, frame_rows = 1;
    bool frame_animated = false, frame_loop = false;
    uint32_t frame_count = 1;
    int64_t frame_duration = 0;  // milliseconds
    int32_t blend_mode = BLEND_ADDITIVE;
    bool separate_alpha = false;
    int32_t blend_src_rgb = 4, blend_dst_rgb = 5, blend_src_alpha = 4, blend_dst_alpha = 5;
    int32_t spin_align = 0;
    int32_t billboard_type = BILLBOARD;
    glm::vec3 stretch_scale{0};
    int32_t stretch_type = STRETCH_POSITION;
    int32_t imu_type = 0;
    float emission_rate = 200;  // particles per second
    int32_t emission_duration = 100, idle_duration = 0, idle_duration_var = 0;  // milliseconds
    int32_t emission_loop = -1;  // negative: without end
    int32_t emitter_shape = SHAPE_BOX;
    glm::vec3 emitter_position{0};
    double emitter_rotation_angle_min = 0, emitter_rotation_angle_max = 0;  // degrees
    glm::vec3 emitter_rotation_axis{0}, emitter_rotation_axis_var{0};
    int32_t velocity_mode = MODE_AXIS, acceleration_mode = MODE_AXIS;
    glm::vec3 emitter_shape_stretch{1};
    double box_length_x = 50, box_length_y = 50, box_length_z = 50;
    double sphere_radius = 100, hemisphere_radius = 100;
    double cone_radius = 100, cone_angle = 30;
    double cylinder_radius = 100, cylinder_height = 100;
    double circle_out_radius = 130, circle_in_radius = 100;
    double mesh_scale = 0;
    std::string mesh_name;
    int32_t wide_indices = 0;  // 1: the system's index data is 32-bit

    // Reads a settings object over the current values; null reads nothing.
    void parse(const cJSON* object);
    // "zero" 0, "one" 1, "srcColor" 2, "oneMinusSrcColor" 3, "srcAlpha" 4, "oneMinusSrcAlpha" 5;
    // anything else (null too) 1.
    static int32_t blend_factor_from_name(const char* name);

private:
    void parse_material(const cJSON* block);
    void parse_particle(const cJSON* block);
    void parse_emission(const cJSON* block);
    void parse_shape(const cJSON* shape_name, const cJSON* params);
    void parse_render(const cJSON* block);
    void parse_sub_emitters(const cJSON* block);
};

}  // namespace ae
