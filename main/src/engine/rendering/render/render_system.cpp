#include "engine/rendering/render/render_system.h"

#include <GLES3/gl3.h>

namespace ae {

void RenderSystem::reset_offscreen_framebuffer() {
    if (_offscreen_framebuffer != 0) glDeleteFramebuffers(1, &_offscreen_framebuffer);
    _offscreen_framebuffer = 0;
}

}  // namespace ae
