#include "engine/rendering/render/scene_renderer.h"

#include <GLES3/gl3.h>

#include "engine/base/application/application.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/render/render_queue.h"

namespace ae {

SceneRenderer::SceneRenderer(RenderSystem* system)
    : _system(system), _width(Application::get_screen_width()), _height(Application::get_screen_height()) {}

void SceneRenderer::reset() {
    if (NyxaEngine* engine = NyxaEngine::get_instance()) engine->flush_without_submit();
    _reset_pending = true;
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
