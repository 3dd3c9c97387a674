// Draws the render queue of a frame into the engine stage's framebuffer.
#pragma once

namespace ae {

class RenderColorPass;
class RenderQueue;
class RenderSystem;
class RenderTarget;

class SceneRenderer {
public:
    // Starts at the given size: the screen size the engine holds when it makes the renderer.
    SceneRenderer(RenderSystem* system, int width, int height);
    ~SceneRenderer() = default;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    void init() {}
    void end_frame() {}
    // Between cases: targets rebuilt and the clock restarted before the next frame; the texture
    // names cached from the last case forgotten.
    void reset();
    void begin_frame();
    void render_frame(RenderQueue& queue);
    // Clears the bound target to transparent black, depth 1 and stencil 0 over the queue's size.
    void clear_gl_target(RenderQueue& queue);
    // Zero or unchanged sizes are ignored.
    void resize(int width, int height);

    // Sides of the shared targets, in pixels; a camera's viewport outside them makes no target.
    static constexpr float k_max_target_side = 8192.0f;
    // The shared off-screen target (RGBA8 colour, D32 depth) at the main camera's viewport size,
    // truncated; made on first use, rebuilt when the size changes. Null, with a log line, for a
    // size below 1 or above k_max_target_side.
    RenderTarget* ensure_main_target(float viewport_width, float viewport_height);
    // The shared colour pass, made on first use; with `make_target` its target is made (or kept)
    // at width × height. Null, with a log line, when the size is outside 1..k_max_target_side.
    RenderColorPass* ensure_color_pass_target(bool make_target, int width, int height);

    int get_width() const { return _width; }
    int get_height() const { return _height; }
    bool is_reset_pending() const { return _reset_pending; }

private:
    RenderSystem* _system;
    int _width;
    int _height;
    bool _reset_pending = false;
};

}  // namespace ae
