// Draws the render queue of a frame into the engine stage's framebuffer.
#pragma once

namespace ae {

class RenderQueue;
class RenderSystem;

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
