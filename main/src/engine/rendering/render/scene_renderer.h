// Draws the render queue of a frame into the engine stage's framebuffer. Each frame the engine
// calls `begin_frame`, then (once the built-in shader database is loaded) `render_frame` and the
// device frame, then `end_frame`. `render_frame` picks the cameras, sorts the mesh draws into
// lists by their materials' pass bits and lays them out on a fixed table of views:
//
//   0 clear · 1 morph feedback · 2 shadow map · 3 outline, depth-only, opaque · 4 colour pass ·
//   5 its composite · 11 transparent · 12-24 post-process bloom · 25-38 glow bloom ·
//   39-42 screen-space lists · 43 final copy into the engine framebuffer
//
// Render thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_set>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/rendering/gfx/gfx_types.h"
#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/light_uniforms.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/resource-manager/gpu_texture.h"

namespace ae {

class RenderColorPass;
class RenderQueue;
class RenderSystem;
class RenderTarget;
struct NyxaMesh;

class SceneRenderer {
public:
    static constexpr gfx::ViewId k_view_count = 44;
    static constexpr gfx::ViewId k_clear_view = 0;
    static constexpr gfx::ViewId k_feedback_view = 1;
    static constexpr gfx::ViewId k_shadow_view = 2;
    static constexpr gfx::ViewId k_opaque_view = 3;
    static constexpr gfx::ViewId k_color_pass_view = 4;
    static constexpr gfx::ViewId k_transparent_view = 11;
    static constexpr gfx::ViewId k_glow_opaque_view = 25;
    static constexpr gfx::ViewId k_glow_transparent_view = 26;
    static constexpr gfx::ViewId k_screen_opaque_a_view = 39;
    static constexpr gfx::ViewId k_screen_transparent_a_view = 40;
    static constexpr gfx::ViewId k_screen_opaque_b_view = 41;
    static constexpr gfx::ViewId k_screen_transparent_b_view = 42;
    static constexpr gfx::ViewId k_final_view = 43;
    // A skinned draw uploads at most this many bones.
    static constexpr int k_max_bones = 80;
    static constexpr int k_low_bone_limit = 63;

    // Starts at the given size (the camera preview's) with the clock running.
    SceneRenderer(RenderSystem* system, int width, int height);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    void init() {}
    void end_frame() {}
    // Between cases: targets made again, views back to their defaults, the clock restarted, the
    // texture names cached from the last case forgotten and the shadow map cleared at the next
    // frame without casters.
    void reset();
    // Device reset for a new size or multisampling, "u_time", and the engine framebuffer as the
    // device's back buffer (none yet: nothing is drawn, with one log line).
    void begin_frame();
    void render_frame(RenderQueue& queue);
    // Clears the bound target to transparent black, depth 1 and stencil 0 over the queue's size.
    void clear_gl_target(RenderQueue& queue);
    // Zero or unchanged sizes are ignored; a new size (each side 1..k_max_target_side, refused with
    // a log line outside) resets the device at the next frame.
    void resize(int width, int height);
    // The target shader blend modes read the picture drawn so far from ("lastDrawTex"), at the
    // preview size; made again after a resize or reset.
    void prepare_last_draw_target();

    // Sides of the shared targets, in pixels; a camera's viewport outside them makes no target.
    static constexpr float k_max_target_side = 8192.0f;
    // The shared off-screen target (RGBA8 colour, D32 depth) at the main camera's viewport size,
    // truncated; made on first use, rebuilt when the size changes. Null, with a log line, for a
    // size below 1 or above k_max_target_side.
    RenderTarget* ensure_main_target(float viewport_width, float viewport_height);
    // The shared colour pass, made on first use; with `make_target` its target is made (or kept)
    // at width × height. Null, with a log line, when the size is outside 1..k_max_target_side.
    RenderColorPass* ensure_color_pass_target(bool make_target, int width, int height);

    // The draw passes. A null camera sets up nothing: the draws use the view's rect and the render
    // system's matrices as they were.
    void setup_camera_view(const CameraEntry* camera, RenderSystem* system, gfx::ViewId view);
    void draw_lit(const DrawList& entries, const std::vector<LightEntry>& lights, const CameraEntry* camera,
                  RenderSystem* system, gfx::ViewId view);
    void draw_unlit(const DrawList& entries, const CameraEntry* camera, RenderSystem* system, gfx::ViewId view);
    void draw_shadow_casters(const DrawList& casters, const std::vector<LightEntry>& casting_lights, gfx::ViewId view);
    void draw_outlines(const DrawList& entries, const CameraEntry* camera, RenderSystem* system, gfx::ViewId view);
    void draw_feedback(const std::vector<FeedbackEntry>& entries);

    int get_width() const { return _width; }
    int get_height() const { return _height; }
    bool is_reset_pending() const { return _reset_pending; }
    const glm::vec4& get_time_uniform() const { return _time; }
    const glm::mat4& get_shadow_projection() const { return _shadow_projection; }
    gfx::FrameBufferHandle get_last_draw_frame_buffer() const { return _last_draw_frame_buffer; }
    // The frame's lists as the last `render_frame` sorted them.
    const FrameLists& get_lists() const { return _lists; }
    // The cameras the last `render_frame` drew with, their viewports as it set them; null when
    // there was none.
    const CameraEntry* get_main_camera() const { return _has_main_camera ? &_main_camera : nullptr; }
    const CameraEntry* get_screen_camera() const { return _has_screen_camera ? &_screen_camera : nullptr; }
    // The lights the last lit draw handed over.
    const LightCounts& get_light_counts() const { return _light_counts; }
    // Replaces the steady clock (tests); null goes back to it.
    void set_clock(int64_t (*now_ns)()) { _now_ns = now_ns; }

private:
    // One lit or unlit draw; `shadow_light` feeds "u_shadow_cast".
    void draw_entry(const MeshDrawEntry& entry, bool lit, const LightEntry* shadow_light, RenderSystem* system,
                    gfx::ViewId view);
    // One log line per material name and database until the next reset.
    void report_unknown_program(const NyxaMaterial& material);
    void run_bloom(const CameraEntry& camera, RenderTarget& main_target, const std::vector<LightEntry>& lights);
    void final_copy(RenderTarget& main_target);
    void create_last_draw_target();
    int64_t now() const;

    glm::mat4 _shadow_projection{1.0f};
    RenderSystem* _system;
    gfx::FrameBufferHandle _last_draw_frame_buffer;
    int64_t (*_now_ns)() = nullptr;
    int64_t _start_ns = 0;
    glm::vec4 _time{0.0f};
    bool _reset_pending = false;
    int _width;
    int _height;
    bool _targets_dirty = false;
    bool _last_draw_created = false;
    CameraEntry _main_camera;
    CameraEntry _screen_camera;
    bool _has_main_camera = false;
    bool _has_screen_camera = false;
    FrameLists _lists;
    std::vector<LightEntry> _casting_lights;
    LightCounts _light_counts;
    GpuTextureRef _last_draw_color;
    GpuTextureRef _last_draw_depth;
    std::unordered_set<uint64_t> _unknown_programs_reported;
};

// Draws in submission order while this version sorts before the future one, else by program.
gfx::ViewMode::Enum scene_view_mode();

// Binds the mesh's vertex buffers on consecutive streams (a buffer without a valid handle takes no
// stream) and its index buffer.
void bind_mesh_buffers(const NyxaMesh& mesh);
// The model matrices and, for a skinned draw, the bone rows (at most SceneRenderer::k_max_bones)
// with the material's bone limit; gives the number of bones uploaded.
int set_draw_transforms(const MeshDrawEntry& entry);

}  // namespace ae
