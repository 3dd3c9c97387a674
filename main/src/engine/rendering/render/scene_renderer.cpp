#include "engine/rendering/render/scene_renderer.h"

#include <GLES3/gl3.h>

#include "engine/rendering/render/cached_texture_ids.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/shared_render_targets.h"

namespace ae {

SceneRenderer::SceneRenderer(RenderSystem* system, int width, int height)
    : _system(system), _width(width), _height(height) {}

void SceneRenderer::reset() {
    _reset_pending = true;
    forget_cached_texture_ids();
    if (NyxaEngine* engine = NyxaEngine::get_instance()) engine->flush_without_submit();
    // After the engine's release of the shared targets, so that the next case makes them anew.
    get_shared_render_targets()->rebuild_flags = SharedRenderTargets::kRebuildAll;
}

void SceneRenderer::begin_frame() { _reset_pending = false; }

void SceneRenderer::render_frame(RenderQueue&) {}

void SceneRenderer::clear_gl_target(RenderQueue& queue) {
    glViewport(0, 0, queue.get_width(), queue.get_height());
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void SceneRenderer::resize(int width, int height) {
    if (width == 0 || height == 0 || (width == _width && height == _height)) return;
    _width = width;
    _height = height;
    _reset_pending = true;
}

}  // namespace ae
