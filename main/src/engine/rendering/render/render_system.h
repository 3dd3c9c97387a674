// The direct-GL renderer. The 3D engine fetches it at set-up (making it on first use) and deletes
// it at teardown, so that no GL name outlives the engine.
#pragma once

#include "engine/base/utils/singleton.h"

namespace ae {

class RenderSystem : public Singleton<RenderSystem> {
public:
    // Deletes the off-screen framebuffer, when there is one, and forgets it.
    void reset_offscreen_framebuffer();
    void set_offscreen_framebuffer(unsigned int framebuffer) { _offscreen_framebuffer = framebuffer; }
    unsigned int get_offscreen_framebuffer() const { return _offscreen_framebuffer; }

private:
    friend class Singleton<RenderSystem>;
    RenderSystem() = default;
    // The shared targets are drawn through this renderer, so they go with it.
    ~RenderSystem();

    unsigned int _offscreen_framebuffer = 0;
};

}  // namespace ae
