#include "engine/rendering/render/render_system.h"

#include <GLES3/gl3.h>

#include "engine/rendering/render/shared_render_targets.h"

namespace ae {

RenderSystem::RenderSystem() { reset_offscreen_framebuffer(); }

RenderSystem::~RenderSystem() {
    release_render_targets(*get_shared_render_targets());
    release_offscreen_framebuffer();
}

void RenderSystem::set_matrices(const glm::mat4& world, const glm::mat4& view, const glm::mat4& projection) {
    world_matrix = world;
    view_matrix = view;
    projection_matrix = projection;
}

void RenderSystem::release_offscreen_framebuffer() {
    if (!_offscreen) return;
    // No GL call for an empty record: the singleton may go at process exit, with no context
    // current, and there is nothing to delete then.
    if (_offscreen->framebuffer != OffscreenFramebuffer::k_none) {
        const GLuint name = _offscreen->framebuffer;
        glDeleteFramebuffers(1, &name);
    }
    _offscreen.reset();
}

void RenderSystem::reset_offscreen_framebuffer() {
    release_offscreen_framebuffer();
    _offscreen = std::make_unique<OffscreenFramebuffer>();
}

}  // namespace ae
