// The engine stage: the filter in whose frame the application updates and draws the 3D world. Each
// enabled frame it clears an off-screen framebuffer of the engine size (colour texture and depth
// buffer), runs the application's installed frame steps with that framebuffer bound, and outputs
// the engine texture. Created off; the application runtime switches it on with "is_enable".
#pragma once

#include <functional>

#include "engine/filter_framework/filter.h"

namespace ae {

class FramebufferObject;
class RenderbufferObject;
class TextureObject;

// The application's two per-frame steps, which the application runtime installs when its library
// loads: the filters sit below the applications and may not reach up to them.
struct EngineFrameSteps {
    std::function<void()> update_face_data;
    std::function<void()> update;
};
// Replaces the installed steps (empty steps withdraw them); the previous ones are returned.
EngineFrameSteps install_engine_frame_steps(EngineFrameSteps steps);

class EngineFilter : public Filter {
public:
    // Null when the allocation or the shader set-up fails; render thread.
    static EngineFilter* create();
    ~EngineFilter() override;
    bool init();

    // Render thread. A new size is applied at the next enabled frame; a side below 1 is kept but
    // never applied, so the framebuffer keeps its last size.
    // Largest side of the engine framebuffer; "framebuffer_size" refuses more, and anything not finite.
    static constexpr int kMaxEngineSide = 8192;
    void set_engine_size(int width, int height);
    void resize_engine_framebuffer();
    void prepare_framebuffer() override;

    int get_engine_width() const { return _engine_width; }
    int get_engine_height() const { return _engine_height; }

private:
    FramebufferObject* _engine_framebuffer = nullptr;
    TextureObject* _engine_texture = nullptr;
    RenderbufferObject* _engine_depth = nullptr;
    int _engine_width = 0;
    int _engine_height = 0;
    bool _size_changed = false;
};

}  // namespace ae
