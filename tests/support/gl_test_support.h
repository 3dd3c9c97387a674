// GL helpers of the test programs: a fixture with the render context set up on its worker, and
// read-backs of framebuffers and textures.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/log/log.h"

namespace ae::test {

// RGBA bytes of a rectangle of the bound framebuffer, bottom row first.
inline std::vector<uint8_t> read_pixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// RGBA bytes of a 2D texture, read through a framebuffer of its own (the binding is restored).
inline std::vector<uint8_t> read_texture(unsigned texture, int width, int height) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels = read_pixels(0, 0, width, height);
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

// The render context set up without sharing; torn down in the renderer's shut-down order.
class RenderContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_defalut_log_module();
        context = Context::get_instance();
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(context->setup(nullptr));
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
