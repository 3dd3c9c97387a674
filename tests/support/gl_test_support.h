// GL helpers of the test programs: a fixture with the render context set up on its worker, and
// read-backs of framebuffers and textures.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/log/log.h"

namespace ae::test {

// RGBA channels of a rectangle of the bound framebuffer, bottom row first: bytes, or floats for
// a float colour buffer.
template <typename Channel = uint8_t>
inline std::vector<Channel> read_pixels(int x, int y, int width, int height) {
    static_assert(std::is_same<Channel, uint8_t>::value || std::is_same<Channel, float>::value,
                  "read back as bytes or floats");
    const GLenum type = std::is_same<Channel, float>::value ? GL_FLOAT : GL_UNSIGNED_BYTE;
    std::vector<Channel> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, type, pixels.data());
    return pixels;
}

// RGBA channels of a 2D texture, as read_pixels gives them, read through a framebuffer of its
// own (the binding is restored).
template <typename Channel = uint8_t>
inline std::vector<Channel> read_texture(unsigned texture, int width, int height) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<Channel> pixels = read_pixels<Channel>(0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

// `count` pixels of one colour.
inline std::vector<uint8_t> solid(int count, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    return pixels;
}

// Mesa keeps two small blocks from the first draw of a process that nothing frees, and their
// allocation stacks cannot be unwound, so no suppression can name them. One tiny draw on the
// render worker with leak tracking paused takes that first draw; every later leak is still caught.
inline void draw_once_untracked() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const char* vertex = "attribute vec4 position; void main() { gl_Position = position; }";
    const char* fragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    glShaderSource(shaders[0], 1, &vertex, nullptr);
    glShaderSource(shaders[1], 1, &fragment, nullptr);
    GLuint program = glCreateProgram();
    for (GLuint shader : shaders) {
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    glUseProgram(program);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    for (GLuint shader : shaders) glDeleteShader(shader);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

// The render context set up without sharing; torn down in the renderer's shut-down order.
class RenderContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_defalut_log_module();
        context = Context::get_instance();
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(context->setup(nullptr));
        context->run_sync(draw_once_untracked);
    }
    void TearDown() override {
        if (Context* render = Context::peek_instance()) render->purge();
        ContextDispatcher::release_instance();
        Context::release_instance();
    }
    // Runs the job on the render worker, where the render context is current.
    void on_gl(const std::function<void()>& job) { context->run_sync(job); }

    Context* context = nullptr;
};

}  // namespace ae::test
