/*
 * Fills a ParticleRenderData from a settings record. init copies the particle ranges and render
 * settings, then setup_material stores the blend record. With a texture name, setup_material also
 * loads the texture, builds the atlas over its size and copies the frame animation settings.
 * build_atlas turns the grid into the UV table the draw reads for each frame, and
 * set_frame_duration keeps the duration in both milliseconds and seconds for the update.
 */
#include "engine/rendering/effect/particle/particle_render_data.h"

#include <cmath>
#include <string>

#include "engine/rendering/effect/particle/particle_json_model.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace ae {

namespace {

// Clamped edges: a cell at the atlas border must not wrap onto the opposite border.
constexpr uint32_t k_atlas_sampler_flags = gfx::SAMPLER_U_CLAMP | gfx::SAMPLER_V_CLAMP;

}  // namespace

ParticleRenderData::ParticleRenderData() = default;
ParticleRenderData::~ParticleRenderData() = default;

void ParticleRenderData::init(const ParticleJsonModel& s) {
    size_start_min = s.size_start_min;
    size_start_max = s.size_start_max;
    size_end_min = s.size_end_min;
    size_end_max = s.size_end_max;
    // Lives are cut to whole milliseconds: 1500.7 becomes 1500.
    life_time_min = std::trunc(s.life_time_min);
    life_time_max = std::trunc(s.life_time_max);
    color_start = s.color_start;
    color_start_var = s.color_start_var;
    color_mid = s.color_mid;
    color_mid_var = s.color_mid_var;
    color_end = s.color_end;
    color_end_var = s.color_end_var;
    velocity = s.velocity;
    velocity_var = s.velocity_var;
    acceleration = s.acceleration;
    acceleration_var = s.acceleration_var;
    spin_angle_min = s.spin_angle_min;
    spin_angle_max = s.spin_angle_max;
    rotation_axis_angle_min = s.rotation_axis_angle_min;
    rotation_axis_angle_max = s.rotation_axis_angle_max;
    rotation_axis = s.rotation_axis;
    rotation_axis_var = s.rotation_axis_var;
    imu_type = s.imu_type;
    billboard_type = s.billboard_type;
    stretch_scale = s.stretch_scale;
    stretch_type = s.stretch_type;
    // Only the sign is kept: 5 becomes 1, -3 becomes -1 and 0 stays 0.
    spin_align = (s.spin_align > 0) - (s.spin_align < 0);
    setup_material(s);
}

void ParticleRenderData::setup_material(const ParticleJsonModel& s) {
    blend = {s.blend_mode, s.separate_alpha, s.blend_src_rgb, s.blend_dst_rgb, s.blend_src_alpha, s.blend_dst_alpha};
    // Without a texture name only the blend record is set: no material is made, so the system's
    // init treats the load as failed, and the atlas and frame settings keep their defaults.
    if (s.texture_name.empty()) return;
    auto material = std::make_shared<NyxaMaterial>();
    material->program = HashedName("particle");
    // The path is joined as written: a folder without its trailing slash runs into the name.
    const std::string file = s.texture_path + s.texture_name;
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    const GpuTextureRef texture =
        resources ? resources->load_texture(TextureSource{file.c_str(), false, false}, HashedName(file.c_str()),
                                            k_atlas_sampler_flags)
                  : nullptr;
    // If the texture is not live, the material is still kept without a bound texture, and the
    // atlas is built over the earlier size, which is 1 × 1 by default.
    if (is_live(texture)) {
        material->set_texture(texture, "s_texColor");
        _texture_width = static_cast<float>(texture->width);
        _texture_height = static_cast<float>(texture->height);
    }
    build_atlas(s.frame_count, s.frame_columns, s.frame_rows, static_cast<int32_t>(_texture_width),
                static_cast<int32_t>(_texture_height));
    frame_random_offset = s.frame_random_offset;
    frame_animated = s.frame_animated;
    frame_loop = s.frame_loop;
    set_frame_duration(s.frame_duration);
    _material = std::move(material);
}

void ParticleRenderData::set_frame_duration(int64_t milliseconds) {
    _frame_duration = milliseconds;
    _frame_duration_seconds = static_cast<float>(milliseconds) / 1000.0f;
}

void ParticleRenderData::build_atlas(uint32_t count, int32_t columns, int32_t rows, int32_t width, int32_t height) {
    // Negative sizes are no grid either; a zero count would leave no frame to draw.
    if (count == 0 || columns <= 0 || rows <= 0 || width <= 0 || height <= 0) return;
    // Integer division: a 256-wide texture in 3 columns gives 85-pixel frames, and the last pixel
    // column is unused.
    _frame_width = static_cast<float>(width / columns);
    _frame_height = static_cast<float>(height / rows);
    _inverse_frame_count = 1.0f / static_cast<float>(count);
    _frame_count = count;
    _inverse_width = 1.0f / static_cast<float>(width);
    _inverse_height = 1.0f / static_cast<float>(height);
    _uv_table.assign(size_t(count) * 4, 0.0f);
    // Frames past the grid's cells repeat the last cell: the draw reads every frame's entry.
    const uint64_t cells = uint64_t(columns) * uint64_t(rows);
    // Example: 6 frames on a 3 × 2 grid over a 256 × 128 texture. Frame 4 is cell 4, column 1, row
    // 1, so x = 85 and y = 64, and its entry is 0.332, 0.5, 0.664, 1.0. With 8 frames, frames 6
    // and 7 reuse cell 5.
    for (uint32_t i = 0; i < count; ++i) {
        // cells is at least 1 here, so cells - 1 never wraps.
        const uint64_t cell = i < cells ? i : cells - 1;
        const float x = std::trunc(_frame_width * static_cast<float>(cell % uint64_t(columns)));
        const float y = std::trunc(_frame_height * static_cast<float>(cell / uint64_t(columns)));
        float* uv = &_uv_table[size_t(i) * 4];
        uv[0] = x * _inverse_width;
        uv[1] = y * _inverse_height;
        uv[2] = uv[0] + _frame_width * _inverse_width;
        uv[3] = uv[1] + _frame_height * _inverse_height;
    }
}

}  // namespace ae
