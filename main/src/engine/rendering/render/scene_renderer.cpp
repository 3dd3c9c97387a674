/*
 * SceneRenderer drives one frame of the scene on the gfx device. begin_frame applies any pending
 * device reset, uploads the time and picks the back buffer. render_frame then picks the first
 * enabled perspective and orthographic cameras, fills the draw lists and decides whether an
 * off-screen main target is needed. It issues shadow, opaque, colour-pass, transparent, bloom and
 * screen draws through fixed views, then copies the main target out. resize only marks state; the
 * reset and target rebuild happen in the next begin_frame and render_frame.
 */
#include "engine/rendering/render/scene_renderer.h"

#include <GLES3/gl3.h>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/image-proc/filter_mgr/engine_framebuffer.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"
#include "engine/rendering/render/bloom_chain.h"
#include "engine/rendering/render/cached_texture_ids.h"
#include "engine/rendering/render/full_screen.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/render/render_color_pass.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_target.h"
#include "engine/rendering/render/render_uniforms.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace ae {

namespace {

const HashedName k_time("u_time");
const HashedName k_full_screen("full_screen");
const HashedName k_input("s_input");
const HashedName k_last_draw_color("lastDrawTex");
const HashedName k_last_draw_depth("lastDrawTexD");

// Views that draw into the main target in a frame that needs it, and into the engine framebuffer
// otherwise.
constexpr gfx::ViewId k_main_target_views[] = {0, 3, 5, 11, 24, 38, 39, 40, 41, 42};
constexpr uint32_t k_last_draw_sampler_flags = 0x280;
constexpr uint64_t k_write_rgba = gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A;

// The steady clock is used unless a clock function has been supplied in _now_ns.
int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The screen camera's viewport: the screen's size, centred on the preview along the side where
// the two differ.
void fit_screen_viewport(CameraEntry& camera, int preview_width, int preview_height, int screen_width,
                         int screen_height) {
    // The size is set to the screen, and an offset is added on one axis only. When the widths
    // match, y is shifted by half the height difference, e.g. preview 1080x2400 and screen
    // 1080x1920 give y = 240. Otherwise only x is shifted.
    camera.viewport[2] = float(screen_width);
    camera.viewport[3] = float(screen_height);
    if (preview_width == screen_width) {
        if (preview_height != screen_height) camera.viewport[1] = float((preview_height - screen_height) / 2);
    } else {
        camera.viewport[0] = float((preview_width - screen_width) / 2);
    }
}

// The view is cleared to colour 0 and depth 1.
void clear_view(gfx::ViewId view) { gfx::set_view_clear(view, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, 0, 1.0f, 0); }

}  // namespace

SceneRenderer::SceneRenderer(RenderSystem* system, int width, int height)
    : _system(system), _width(width), _height(height) {
    _start_ns = now();
}

// The device's last-draw reference is dropped before the frame buffer it names is destroyed.
SceneRenderer::~SceneRenderer() {
    if (_last_draw_created && gfx::is_valid(_last_draw_frame_buffer)) {
        gfx::set_last_draw_frame_buffer(gfx::FrameBufferHandle());
        gfx::destroy(_last_draw_frame_buffer);
    }
}

int64_t SceneRenderer::now() const { return _now_ns ? _now_ns() : steady_now_ns(); }

// Marks the targets for rebuild, forgets reported programs and cached texture ids, resets every
// view, restarts the time at zero and flushes the engine.
void SceneRenderer::reset() {
    _targets_dirty = true;
    _unknown_programs_reported.clear();
    forget_cached_texture_ids();
    for (gfx::ViewId view = 0; view < k_view_count; ++view) gfx::reset_view(view);
    _start_ns = now();
    if (NyxaEngine* engine = NyxaEngine::get_instance()) engine->flush_without_submit();
    // Marking the shadow map as having content makes the next frame without casters clear it once.
    get_shared_render_targets()->shadow_map_has_content = true;
}

void SceneRenderer::begin_frame() {
    AREngineConfigs* configs = AREngineConfigs::get_instance();
    // A reset requested by resize is applied here with the current MSAA setting.
    if (_reset_pending) {
        gfx::reset(uint32_t(_width), uint32_t(_height), uint32_t(configs->get_config_int(CFG_GLOBAL_MSAA)));
        _reset_pending = false;
    }
    // A runtime MSAA change also resets the device; clearing the flag makes this happen once per
    // change.
    if (configs->is_changed_at_runtime(CFG_GLOBAL_MSAA)) {
        gfx::reset(uint32_t(_width), uint32_t(_height), uint32_t(configs->get_config_int(CFG_GLOBAL_MSAA)));
        configs->clear_changed_at_runtime(CFG_GLOBAL_MSAA);
    }
    // Two floats, so that a shader can add back what float rounding lost of a long run's time.
    const double seconds = double(now() - _start_ns) * 1e-9;
    const float whole = float(seconds);
    // The first float is the time rounded to float precision; the second is the remainder that
    // rounding lost, which can be negative.
    _time = glm::vec4(whole, float(seconds - double(whole)), 0.0f, 0.0f);
    if (const ShaderDatabaseRef db = main_shader_database()) upload_uniform(*db, k_time, &_time);
    const int framebuffer = get_engine_framebuffer_id();
    // An id below 0 or above 0xFFFF selects no back buffer.
    gfx::set_back_buffer(framebuffer < 0 || framebuffer > 0xFFFF ? gfx::k_no_back_buffer : uint16_t(framebuffer));
}

void SceneRenderer::render_frame(RenderQueue& queue) {
    prepare_last_draw_target();
    SharedRenderTargets& shared = *get_shared_render_targets();

    // The clear view is cleared and touched every frame, so the picture is cleared even when no
    // camera draws.
    clear_view(k_clear_view);
    gfx::set_view_rect(k_clear_view, 0, 0, _width, _height);
    gfx::touch(k_clear_view);

    const CameraEntry* main = nullptr;
    const CameraEntry* screen = nullptr;
    // The first enabled perspective camera becomes main and the first enabled orthographic one
    // becomes screen; the loop stops once both are found. Both are copied into members, so the
    // pointers stay valid independently of the queue.
    for (const CameraEntry& camera : queue.get_cameras()) {
        if (main && screen) break;
        if (!camera.enabled) continue;
        if (!main && camera.projection_type == CameraEntry::k_perspective) {
            _main_camera = camera;
            _main_camera.viewport = {0.0f, 0.0f, float(_width), float(_height)};
            main = &_main_camera;
        } else if (!screen && camera.projection_type == CameraEntry::k_orthographic) {
            _screen_camera = camera;
            fit_screen_viewport(_screen_camera, _width, _height, queue.get_width(), queue.get_height());
            screen = &_screen_camera;
        }
    }
    _has_main_camera = main != nullptr;
    _has_screen_camera = screen != nullptr;
    if (!main && !screen) {
        // Nothing else is drawn: the clear must reach the engine framebuffer, not a main target
        // an earlier frame bound.
        for (gfx::ViewId view : k_main_target_views) gfx::set_view_frame_buffer(view, gfx::FrameBufferHandle());
        return;
    }

    draw_feedback(queue.get_feedback());
    _lists.fill(queue.get_mesh_draws(), shared);

    bool color_pass_requested = false;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        color_pass_requested = shared.color_pass_requested;
    }
    const bool bloom_on = main && main->bloom_on();
    const bool glowing = !_lists.glow_opaque.empty() || !_lists.glow_transparent.empty();
    RenderTarget* main_target = nullptr;
    // A main target is made only for a requested colour pass, or for bloom with something glowing
    // to draw.
    if (color_pass_requested || (bloom_on && glowing)) {
        main_target = ensure_main_target(main ? main->viewport[2] : float(_width), main ? main->viewport[3] : float(_height));
    }
    if (main_target) {
        for (gfx::ViewId view : k_main_target_views) main_target->bind_view(view);
        // The post-process bloom holder is created once and then kept.
        if (bloom_on && !shared.post_process_bloom) shared.post_process_bloom = std::make_unique<std::unique_ptr<BloomChain>>();
    } else {
        // These views would otherwise keep the main target from an earlier frame, and with no
        // final copy this frame their picture would never reach the engine framebuffer.
        for (gfx::ViewId view : k_main_target_views) gfx::set_view_frame_buffer(view, gfx::FrameBufferHandle());
    }

    if (main) {
        // A sort switch that is off means the list is sorted: transparent draws far to near,
        // opaque draws near to far.
        if (!main->first_sort_switch) sort_far_to_near(_lists.transparent, main->view);
        if (!main->second_sort_switch) sort_near_to_far(_lists.opaque, main->view);
    }
    // When the compatible version is older than lumivo_version, the screen list is sorted by the
    // main camera's view. Otherwise it is sorted by the screen camera's view. The sort is skipped
    // when the screen camera's first sort switch is set.
    const CameraEntry* screen_sorter = Constants::compatible_version < Constants::lumivo_version ? main : screen;
    if (screen_sorter && !(screen && screen->first_sort_switch)) sort_screen(_lists.screen_transparent_a, screen_sorter->view);

    _casting_lights.clear();
    for (const LightEntry& light : queue.get_lights()) {
        if (light.params.cast_shadow) _casting_lights.push_back(light);
    }

    // When there are no casters, the shadow map is cleared only on the first such frame, guarded
    // by shadow_map_has_content.
    if (shared.shadow_enabled && shared.shadow_receiver) {
        if (!_lists.shadow_casters.empty()) {
            draw_shadow_casters(_lists.shadow_casters, _casting_lights, k_shadow_view);
            shared.shadow_map_has_content = true;
        } else if (shared.shadow_map_has_content && shared.shadow_target) {
            shared.shadow_target->bind_view(k_shadow_view);
            clear_view(k_shadow_view);
            gfx::touch(k_shadow_view);
            shared.shadow_map_has_content = false;
        }
    }

    const std::vector<LightEntry>& lights = queue.get_lights();
    // The opaque view clears only depth and is touched so that it runs even with no draws.
    gfx::set_view_clear(k_opaque_view, gfx::CLEAR_DEPTH, 0, 1.0f, 0);
    gfx::touch(k_opaque_view);
    if (main) {
        draw_outlines(_lists.outline, main, _system, k_opaque_view);
        draw_unlit(_lists.depth_only, main, _system, k_opaque_view);
        draw_lit(_lists.opaque, lights, main, _system, k_opaque_view);
    }

    // The colour pass samples the main target, so it also needs one to exist.
    if (color_pass_requested && shared.color_pass && main_target) {
        if (RenderColorPass* pass = ensure_color_pass_target(true, _width, _height)) {
            gfx::set_view_clear(k_color_pass_view, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, 0x30303000, 1.0f, 0);
            gfx::touch(k_color_pass_view);
            pass->set_source(main_target);
            pass->bind_view(k_color_pass_view);
            pass->publish_pass_textures();
            draw_lit(_lists.color_pass, lights, main, _system, k_color_pass_view);
            pass->composite();
        }
    }

    draw_lit(_lists.transparent, lights, main, _system, k_transparent_view);

    // Bloom runs after the transparent draws and before the screen lists.
    if (main_target && bloom_on && shared.post_process_bloom) run_bloom(*main, *main_target, lights);

    draw_lit(_lists.screen_opaque_a, lights, screen, _system, k_screen_opaque_a_view);
    draw_lit(_lists.screen_transparent_a, lights, screen, _system, k_screen_transparent_a_view);
    draw_lit(_lists.screen_opaque_b, lights, screen, _system, k_screen_opaque_b_view);
    draw_lit(_lists.screen_transparent_b, lights, screen, _system, k_screen_transparent_b_view);

    // This copy is the only way the main target's picture reaches the engine framebuffer.
    if (main_target) final_copy(*main_target);
}

void SceneRenderer::run_bloom(const CameraEntry& camera, RenderTarget& main_target,
                              const std::vector<LightEntry>& lights) {
    SharedRenderTargets& shared = *get_shared_render_targets();
    const size_t glowing = _lists.glow_opaque.size() + _lists.glow_transparent.size();
    if (glowing == 0) return;
    // The glow chain is used when fewer draws glow than there are opaque and transparent draws
    // combined, e.g. 2 glowing of 10. Otherwise the post-process chain runs over the whole
    // picture.
    if (glowing < _lists.transparent.size() + _lists.opaque.size()) {
        if (!shared.glow_bloom) shared.glow_bloom = std::make_unique<BloomChain>();
        BloomChain& chain = *shared.glow_bloom;
        // When setup fails, nothing is drawn into the glow views.
        if (!chain.setup(camera, &main_target, BloomChain::k_glow_first_view, BloomChain::k_glow_last_view)) return;
        draw_outlines(_lists.outline, &camera, _system, k_glow_opaque_view);
        draw_lit(_lists.glow_opaque, lights, &camera, _system, k_glow_opaque_view);
        draw_lit(_lists.glow_transparent, lights, &camera, _system, k_glow_transparent_view);
        chain.run();
    } else {
        BloomChain* chain = get_bloom_chain(shared.post_process_bloom.get());
        if (!chain->setup(camera, &main_target, BloomChain::k_post_process_first_view,
                          BloomChain::k_post_process_last_view)) {
            return;
        }
        chain->run();
    }
}

void SceneRenderer::final_copy(RenderTarget& main_target) {
    const ShaderDatabaseRef db = main_shader_database();
    if (!db) return;
    const gfx::ProgramHandle program = find_program(*db, k_full_screen);
    if (!gfx::is_valid(program)) return;
    const TextureCreateInfo& info = main_target.get_color_info();
    clear_view(k_final_view);
    // The default handle sends the copy to the engine framebuffer.
    gfx::set_view_frame_buffer(k_final_view, gfx::FrameBufferHandle());
    gfx::set_view_rect(k_final_view, 0, 0, info.width, info.height);
    gfx::set_view_transform(k_final_view, nullptr, full_screen_projection());
    bind_sampler(*db, k_input, main_target.get_color());
    submit_full_screen(k_final_view, program, k_write_rgba, info.width, info.height);
}

void SceneRenderer::clear_gl_target(RenderQueue& queue) {
    // Direct GL, bypassing gfx: glClear honours the write masks, so the depth and stencil masks
    // are opened first to clear all three buffers.
    glViewport(0, 0, queue.get_width(), queue.get_height());
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void SceneRenderer::resize(int width, int height) {
    // A zero or unchanged size is ignored silently; a negative or oversized one is logged and
    // refused.
    if (width == 0 || height == 0 || (width == _width && height == _height)) return;
    if (width < 0 || height < 0 || width > int(k_max_target_side) || height > int(k_max_target_side)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "3D view size %dx%d outside 1..%d refused\n", width, height,
               int(k_max_target_side));
        return;
    }
    _width = width;
    _height = height;
    // The device reset waits for begin_frame, and the targets wait for the next
    // prepare_last_draw_target.
    _reset_pending = true;
    _targets_dirty = true;
}

void SceneRenderer::prepare_last_draw_target() {
    // Nothing happens once the target exists and nothing is dirty. When dirty, the old textures
    // are removed from the resource system and the frame buffer is destroyed before being rebuilt.
    if (!_targets_dirty && _last_draw_created) return;
    if (_targets_dirty) {
        if (NyxaResourceSystem* resources = NyxaResourceSystem::get_instance()) {
            resources->remove_texture(TextureSource{"lastDrawTex"}, k_last_draw_color);
            resources->remove_texture(TextureSource{"lastDrawTexD"}, k_last_draw_depth);
        }
        if (gfx::is_valid(_last_draw_frame_buffer)) gfx::destroy(_last_draw_frame_buffer);
        _last_draw_frame_buffer = gfx::FrameBufferHandle();
        _targets_dirty = false;
    }
    create_last_draw_target();
}

void SceneRenderer::create_last_draw_target() {
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    // Returning here leaves _last_draw_created unchanged.
    if (!resources || _width < 1 || _height < 1 || _width > int(k_max_target_side) || _height > int(k_max_target_side)) {
        return;
    }
    const uint32_t flags = k_last_draw_sampler_flags | gfx::TEXTURE_RT;
    const auto describe = [&](gfx::TextureFormat::Enum format) {
        return RenderTarget::describe_2d(format, _width, _height, flags);
    };
    _last_draw_color = resources->create_texture(k_last_draw_color, describe(gfx::TextureFormat::RGBA8));
    _last_draw_depth = resources->create_texture(k_last_draw_depth, describe(gfx::TextureFormat::D24));
    // The target is marked created even when a texture failed, so it is not retried until the
    // targets are marked dirty again.
    _last_draw_created = true;
    if (!_last_draw_color || !_last_draw_depth) {
        gfx::set_last_draw_frame_buffer(gfx::FrameBufferHandle());
        return;
    }
    const gfx::TextureHandle textures[2] = {_last_draw_color->handle, _last_draw_depth->handle};
    // The textures stay registered with the resource system, which is where
    // prepare_last_draw_target removes them from.
    _last_draw_frame_buffer = gfx::create_frame_buffer(2, textures, false);
    gfx::set_last_draw_frame_buffer(_last_draw_frame_buffer);
}

}  // namespace ae
