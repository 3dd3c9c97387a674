// What a particle system's particles look like and the ranges their start values are drawn from:
// sizes, lives, colours, motion, spin, the texture atlas and its animation, the blend record, the
// billboard settings, and the material with the atlas texture. The emitter reads the ranges, the
// update the animation settings, the draw the atlas, blend record and billboard settings. The
// system's property setters change ranges at run time: only particles born later see them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace ae {

class NyxaMaterial;
struct ParticleJsonModel;

struct ParticleBlend {
    int32_t mode = 2;
    bool separate_alpha = false;
    int32_t src_rgb = 4, dst_rgb = 5, src_alpha = 4, dst_alpha = 5;
};

class ParticleRenderData {
public:
    ParticleRenderData();
    ~ParticleRenderData();
    ParticleRenderData(const ParticleRenderData&) = delete;
    ParticleRenderData& operator=(const ParticleRenderData&) = delete;

    // Copies the ranges and render settings, then sets up the material and the atlas.
    void init(const ParticleJsonModel& settings);
    // The blend record, then (with a texture name) the material on the program "particle" with the
    // texture <texture path><texture name> bound as "s_texColor", and the atlas over its size.
    void setup_material(const ParticleJsonModel& settings);
    // `count` frames of a `columns` × `rows` grid over a `width` × `height` texture, listed left to
    // right, then top to bottom. Frames beyond the grid's cells repeat its last cell. Any zero
    // argument changes nothing.
    void build_atlas(uint32_t count, int32_t columns, int32_t rows, int32_t width, int32_t height);

    // Four floats a frame: umin, vmin, umax, vmax; v grows downward from the texture's top.
    const std::vector<float>& get_uv_table() const { return _uv_table; }
    uint32_t get_frame_count() const { return _frame_count; }
    float get_inverse_frame_count() const { return _inverse_frame_count; }
    float get_frame_width() const { return _frame_width; }
    float get_frame_height() const { return _frame_height; }
    float get_texture_width() const { return _texture_width; }
    float get_texture_height() const { return _texture_height; }
    const std::shared_ptr<NyxaMaterial>& get_material() const { return _material; }
    void set_frame_duration(int64_t milliseconds);
    int64_t get_frame_duration() const { return _frame_duration; }
    float get_frame_duration_seconds() const { return _frame_duration_seconds; }

    float size_start_min = 1, size_start_max = 100, size_end_min = 1, size_end_max = 1;
    float life_time_min = 1000, life_time_max = 1000;  // whole milliseconds
    glm::vec4 color_start{1}, color_start_var{0}, color_mid{0}, color_mid_var{0}, color_end{1}, color_end_var{0};
    glm::vec3 velocity{300, 0, 0}, velocity_var{0}, acceleration{0}, acceleration_var{0};
    float spin_angle_min = 0, spin_angle_max = 0;
    float rotation_axis_angle_min = 0, rotation_axis_angle_max = 0;
    glm::vec3 rotation_axis{0}, rotation_axis_var{0};
    uint32_t frame_random_offset = 0;
    bool frame_animated = false, frame_loop = false;
    ParticleBlend blend;
    int32_t spin_align = 0;  // -1, 0 or 1
    int32_t billboard_type = 1;
    glm::vec3 stretch_scale{0};
    int32_t stretch_type = 2;
    int32_t imu_type = 0;
    // Sample points of the mesh emitter shape; nothing fills them yet.
    std::vector<glm::vec3> mesh_points;

private:
    float _texture_width = 1, _texture_height = 1;
    float _inverse_width = 0, _inverse_height = 0;
    std::vector<float> _uv_table;
    float _frame_width = 0, _frame_height = 0;
    uint32_t _frame_count = 1;
    int64_t _frame_duration = 0;
    float _frame_duration_seconds = 0;
    float _inverse_frame_count = 0;
    std::shared_ptr<NyxaMaterial> _material;
};

}  // namespace ae
