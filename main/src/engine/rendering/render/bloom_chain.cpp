/*
 * Builds and runs a five-level bloom ladder over a block of view ids. setup checks the view range
 * and viewport, sizes the glow target (glow chain only) and the five level targets, and binds each
 * level to its view. run then submits, view by view, a bright pass into level 0, four downsamples
 * each writing the next smaller level, four additive upsamples back to level 0, and an additive
 * combine on the last view. Both share the camera copy, the source pointer, the target infos and
 * the view ids, so run draws nothing until setup has succeeded, and nothing after release.
 */
#include "engine/rendering/render/bloom_chain.h"

#include <algorithm>
#include <cmath>

#include <glm/vec4.hpp>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/log/log.h"
#include "engine/rendering/render/full_screen.h"
#include "engine/rendering/render/render_uniforms.h"

namespace ae {

namespace {

// Program, uniform and sampler names that run looks up in the main shader database.
const HashedName k_threshold("threshold");
const HashedName k_downsample("downsample");
const HashedName k_upsample("upsample");
const HashedName k_bloom_combine("bloom_combine");
const HashedName k_u_threshold("u_threshold");
const HashedName k_u_depth_compare("u_depth_compare");
const HashedName k_u_pixel_size("u_pixelSize");
const HashedName k_u_intensity("u_intensity");
const HashedName k_s_tex("s_tex");
const HashedName k_s_depth("s_depth");
const HashedName k_s_depth_refer("s_depth_refer");
const HashedName k_s_light("s_light");

// Clamped, point-sampled at magnification, render targets compared less-or-equal where read as
// depth.
constexpr uint32_t k_target_flags = 0x0002150A;
// Largest viewport side setup accepts; it keeps every side small enough for the uint16_t casts
// below.
constexpr float k_max_side = 8192.0f;
constexpr uint64_t k_write_rgba = gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A;
// Colour and alpha writes with additive blending, for passes that add onto a level or the source
// instead of replacing it.
constexpr uint64_t k_additive = k_write_rgba | gfx::STATE_BLEND_ADD;

// Clears colour and depth (depth to 1.0) on a view whose level is written fresh each frame.
void clear_level_view(gfx::ViewId view) { gfx::set_view_clear(view, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, 0, 1.0f, 0); }

}  // namespace

// Quality 0, 1 or any negative value gives 3.
int BloomChain::quality_divisor(int quality) { return quality < 2 ? 3 : quality == 2 ? 2 : 1; }

// Example: base 45 at level 4 gives 2; base 10 at level 4 gives 0, which is raised to 1.
int BloomChain::level_side(int base, int level) { return std::max(base >> level, 1); }

bool BloomChain::setup(const CameraEntry& camera, RenderTarget* source, gfx::ViewId first_view,
                       gfx::ViewId last_view) {
    // Only the two ranges in the header pass, because the offsets below assume their spacing:
    // threshold at first+2, downsamples at first+3..first+6, upsamples at first+7..first+10.
    const bool known_range = (first_view == k_post_process_first_view && last_view == k_post_process_last_view) ||
                             (first_view == k_glow_first_view && last_view == k_glow_last_view);
    float width = camera.viewport[2];
    float height = camera.viewport[3];
    // The negated range test also refuses a NaN side, since every comparison with NaN is false.
    if (!known_range || !source || !(width >= 1.0f && width <= k_max_side) || !(height >= 1.0f && height <= k_max_side)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "bloom chain: views %u..%u, viewport %gx%g refused\n", unsigned(first_view),
               unsigned(last_view), double(width), double(height));
        return false;
    }
    _camera = camera;
    _source = source;
    _first_view = first_view;
    _last_view = last_view;
    _threshold_view = gfx::ViewId(first_view + 2);
    _first_downsample_view = gfx::ViewId(first_view + 3);
    _first_upsample_view = gfx::ViewId(first_view + k_levels + 2);

    // The glow chain reads the effect bloom quality and the post-process chain the post-process
    // one; quality 1 gives divisor 3.
    const int divisor = quality_divisor(AREngineConfigs::get_instance()->get_config_int(
        is_glow() ? CFG_EFFECT_BLOOM_QUALITY : CFG_POST_PROCESS_BLOOM_QUALITY));
    // Only the glow chain shrinks its own colour and depth target; the post-process chain keeps
    // full viewport size and shrinks just the level ladder below.
    if (is_glow()) {
        width /= float(divisor);
        height /= float(divisor);
    }
    // Truncation after division can reach 0 for a tiny viewport (width 2 over 3 is 0.67), so each
    // side is raised to 1.
    const int color_width = std::max(int(width), 1);
    const int color_height = std::max(int(height), 1);
    _color_info = RenderTarget::describe_2d(gfx::TextureFormat::RGBA8, color_width, color_height, k_target_flags);
    _depth_info = RenderTarget::describe_2d(gfx::TextureFormat::D32, color_width, color_height, k_target_flags);
    if (is_glow()) {
        if (!_glow_target) _glow_target = std::make_unique<RenderTarget>();
        _glow_target->create(_color_info, _depth_info);
    }
    _base_info = _color_info;
    if (!is_glow()) {
        // Example: a 1080x1920 viewport at divisor 3 gives a 360x640 base in either chain, so
        // levels 360x640, 180x320, 90x160, 45x80 and 22x40.
        _base_info.width = uint16_t(std::max(color_width / divisor, 1));
        _base_info.height = uint16_t(std::max(color_height / divisor, 1));
    }
    for (int level = 0; level < k_levels; ++level) {
        if (!_levels[size_t(level)]) _levels[size_t(level)] = std::make_unique<RenderTarget>();
        TextureCreateInfo info = _base_info;
        info.width = uint16_t(level_side(_base_info.width, level));
        info.height = uint16_t(level_side(_base_info.height, level));
        _levels[size_t(level)]->create_color_only(info);
    }

    // Binds a level target to a view with a full-screen projection; clearing is optional because
    // upsample views add onto what is already in the level.
    const auto lay_out = [&](gfx::ViewId view, int level, bool clear) {
        const RenderTarget& target = *_levels[size_t(level)];
        target.bind_view(view);
        if (clear) clear_level_view(view);
        gfx::set_view_transform(view, nullptr, full_screen_projection());
    };
    if (is_glow()) {
        // Views first and first+1 draw into the glow target; only the first gets a clear set here.
        _glow_target->bind_view(first_view);
        _glow_target->bind_view(gfx::ViewId(first_view + 1));
        clear_level_view(first_view);
    }
    lay_out(_threshold_view, 0, true);
    for (int i = 0; i < k_levels - 1; ++i) lay_out(gfx::ViewId(_first_downsample_view + i), i + 1, true);
    // Upsample view k writes level 3-k, climbing 3, 2, 1, 0, and stays uncleared so it adds onto
    // what the threshold or downsample pass left there.
    for (int k = 0; k < k_levels - 1; ++k) lay_out(gfx::ViewId(_first_upsample_view + k), k_levels - 2 - k, false);
    // The combine view covers the full camera viewport, not the divided size.
    gfx::set_view_rect(_last_view, 0, 0, int(camera.viewport[2]), int(camera.viewport[3]));
    gfx::set_view_transform(_last_view, nullptr, full_screen_projection());
    return true;
}

void BloomChain::run() {
    const ShaderDatabaseRef db = main_shader_database();
    // Before a successful setup or after release the source or level 0 is null, so nothing is
    // submitted.
    if (!db || !_source || !_levels[0]) return;
    const gfx::ProgramHandle threshold = find_program(*db, k_threshold);
    if (gfx::is_valid(threshold)) {
        const glm::vec4 value(_camera.bloom_threshold(), 0.0f, 0.0f, 0.0f);
        upload_uniform(*db, k_u_threshold, &value);
        // The glow chain sets the depth-compare flag to 1 and binds the glow target's depth and
        // the source's depth beside the glow colour; the post-process chain binds only the source
        // colour, with the flag at 0.
        const glm::vec4 depth_compare(is_glow() ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f);
        if (is_glow()) {
            bind_sampler(*db, k_s_tex, _glow_target->get_color());
            bind_sampler(*db, k_s_depth, _glow_target->get_depth());
            bind_sampler(*db, k_s_depth_refer, _source->get_depth());
        } else {
            bind_sampler(*db, k_s_tex, _source->get_color());
        }
        upload_uniform(*db, k_u_depth_compare, &depth_compare);
        submit_full_screen(_threshold_view, threshold, k_write_rgba, _color_info.width, _color_info.height);
    }
    const gfx::ProgramHandle downsample = find_program(*db, k_downsample);
    const gfx::ProgramHandle upsample = find_program(*db, k_upsample);
    // The blur needs both programs; if either is missing, level 0 keeps only the bright pass.
    if (gfx::is_valid(downsample) && gfx::is_valid(upsample)) {
        const float radius = float(_camera.bloom_blur_radius);
        // Texel step scaled by the blur radius for a level's size; radius 2 at level 1 of a
        // 360x640 base gives (2/180, 2/320).
        const auto pixel_size = [&](int level) {
            return glm::vec4(radius / float(level_side(_base_info.width, level)),
                             radius / float(level_side(_base_info.height, level)), 0.0f, 0.0f);
        };
        // Downsample i reads level i and writes level i+1, using the pixel size of the level
        // written.
        for (int i = 0; i < k_levels - 1; ++i) {
            const glm::vec4 size = pixel_size(i + 1);
            upload_uniform(*db, k_u_pixel_size, &size);
            bind_sampler(*db, k_s_tex, _levels[size_t(i)]->get_color());
            const TextureCreateInfo& into = _levels[size_t(i + 1)]->get_color_info();
            submit_full_screen(gfx::ViewId(_first_downsample_view + i), downsample, k_write_rgba, into.width, into.height);
        }
        const glm::vec4 intensity(_camera.bloom_intensity(), 0.0f, 0.0f, 0.0f);
        for (int k = 0; k < k_levels - 1; ++k) {
            // s runs 3, 2, 1, 0: each pass reads level s+1 and blends it additively into level s,
            // so every level's blur ends up in level 0.
            const int s = k_levels - 2 - k;
            const glm::vec4 size = pixel_size(s);
            upload_uniform(*db, k_u_intensity, &intensity);
            upload_uniform(*db, k_u_pixel_size, &size);
            bind_sampler(*db, k_s_tex, _levels[size_t(s + 1)]->get_color());
            const TextureCreateInfo& into = _levels[size_t(s)]->get_color_info();
            submit_full_screen(gfx::ViewId(_first_upsample_view + k), upsample, k_additive, into.width, into.height);
        }
    }
    const gfx::ProgramHandle combine = find_program(*db, k_bloom_combine);
    if (gfx::is_valid(combine)) {
        // No clear flags on the last view, so the additive combine keeps what the view already
        // holds.
        gfx::set_view_clear(_last_view, 0);
        bind_sampler(*db, k_s_light, _levels[0]->get_color());
        const TextureCreateInfo& source = _source->get_color_info();
        // Drawn at the source's colour size, adding the bloom in level 0 onto it.
        submit_full_screen(_last_view, combine, k_additive, source.width, source.height);
    }
}

void BloomChain::release() {
    // The source is not owned, so it is only forgotten; the destructor also calls this.
    for (std::unique_ptr<RenderTarget>& level : _levels) level.reset();
    _glow_target.reset();
    _source = nullptr;
}

}  // namespace ae
