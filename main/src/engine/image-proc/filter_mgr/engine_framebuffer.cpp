#include "engine/image-proc/filter_mgr/engine_framebuffer.h"

#include <GLES3/gl3.h>

#include <atomic>

namespace ae {

namespace {

// Written by the engine stage on the render thread, read by the IO thread's engine reset too.
std::atomic<int> g_engine_framebuffer_id{-1};
std::atomic<int> g_engine_camera_texture_id{-1};

}  // namespace

int get_engine_framebuffer_id() { return g_engine_framebuffer_id; }

void set_engine_framebuffer_id(int id) { g_engine_framebuffer_id = id; }

int get_engine_camera_texture_id() { return g_engine_camera_texture_id; }

void set_engine_camera_texture_id(int id) { g_engine_camera_texture_id = id; }

void clear_engine_framebuffer() {
    const int framebuffer = get_engine_framebuffer_id();
    if (framebuffer == -1) return;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace ae
