// The render context with the direct-GL renderer's resources: a case folder that the resource
// manager resolves names against, a small framebuffer to draw into and read back, and captured
// log lines. Cached resources and the render system go on the render worker before the context.
#pragma once

#include <GLES3/gl3.h>
#include <lodepng.h>

#include <string>
#include <vector>

#include "engine/rendering/render/render_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "support/engine_state.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace ae::test {

class DirectGlTest : public RenderContextTest {
protected:
    void SetUp() override {
        RenderContextTest::SetUp();
        enable_all_log_levels();
        ResourceManager::get_instance()->set_base_path(dir.path());
    }
    void TearDown() override {
        on_gl([&] {
            release_framebuffer();
            RenderSystem::destroy_instance();
            ResourceManager::destroy_instance();
        });
        RenderContextTest::TearDown();
    }

    // A size x size RGBA8 colour target with depth, bound, cleared to transparent black.
    void make_framebuffer(int size) {
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, size, size);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glViewport(0, 0, size, size);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void release_framebuffer() {
        if (!framebuffer) return;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &colour);
        framebuffer = depth = colour = 0;
    }
    // RGBA of one pixel of the bound framebuffer.
    static std::vector<uint8_t> pixel(int x, int y) { return read_pixels(x, y, 1, 1); }

    static std::string png(unsigned width, unsigned height, const std::vector<uint8_t>& rgba) {
        std::vector<uint8_t> file;
        EXPECT_EQ(lodepng::encode(file, rgba, width, height), 0u);
        return std::string(file.begin(), file.end());
    }
    // A PNG of one colour in the case folder; gives its full path.
    std::string write_png(const std::string& name, unsigned width, unsigned height, uint8_t r = 10, uint8_t g = 20,
                          uint8_t b = 30) {
        return dir.write_file(name, png(width, height, solid(int(width * height), r, g, b, 255)));
    }

    TempDir dir;
    LogCapture log;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
};

}  // namespace ae::test
