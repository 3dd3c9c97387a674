#include "engine/rendering/render/render_system.h"

#include <GLES3/gl3.h>

#include "engine/rendering/render/shared_render_targets.h"

namespace ae {

RenderSystem::~RenderSystem() { release_render_targets(*get_shared_render_targets()); }

void RenderSystem::reset_offscreen_framebuffer() {
    if (_offscreen_framebuffer != 0) glDeleteFramebuffers(1, &_offscreen_framebuffer);
    _offscreen_framebuffer = 0;
}

}  // namespace ae
