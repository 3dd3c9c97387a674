/*
 * Checks what ARBaseApplication::update does in each run state, on the GL thread that on_gl
 * provides. A running update leaves the bound framebuffer's red pixels alone. A paused update
 * clears both the currently bound framebuffer and the one set with set_engine_framebuffer_id to
 * transparent black, and runs none of the closures it is given. The test resets the engine
 * framebuffer id to -1 and deletes its GL objects before returning.
 */
#include <gtest/gtest.h>

#include "engine/base/application/ar_base_application.h"
#include "engine/image-proc/filter_mgr/engine_framebuffer.h"
#include "support/gl_test_support.h"

namespace {

class PausedUpdateTest : public ae::test::RenderContextTest {};

// A 64x64 colour target filled with opaque red.
GLuint red_target(GLuint& texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return framebuffer;
}

TEST_F(PausedUpdateTest, APausedApplicationClearsTheBoundAndTheEngineFramebuffers) {
    on_gl([] {
        GLuint textures[2];
        GLuint engine = red_target(textures[0]);
        // Created second, so `bound` is still the bound framebuffer when the running update runs
        // and read_pixels reads it.
        GLuint bound = red_target(textures[1]);
        ae::ARBaseApplication application;
        int updates = 0;
        application.start();
        application.update();  // running: nothing cleared
        EXPECT_EQ(ae::test::read_pixels(0, 0, 64, 64), ae::test::solid(64 * 64, 255, 0, 0, 255));

        // The engine framebuffer id is a global setting, so it is reset to -1 at the end of the
        // test.
        ae::set_engine_framebuffer_id(static_cast<int>(engine));
        application.pause();
        // Binding `bound` again makes it the current framebuffer for the paused update, whatever
        // the earlier update left bound.
        glBindFramebuffer(GL_FRAMEBUFFER, bound);
        application.update([&updates] { ++updates; });
        EXPECT_EQ(updates, 0) << "the base update runs none of the closures";
        // Both targets read back as all zero, alpha included, so the paused update cleared to
        // transparent black and not just the red channel.
        EXPECT_EQ(ae::test::read_texture(textures[1], 64, 64), ae::test::solid(64 * 64, 0, 0, 0, 0));
        EXPECT_EQ(ae::test::read_texture(textures[0], 64, 64), ae::test::solid(64 * 64, 0, 0, 0, 0));
        ae::set_engine_framebuffer_id(-1);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &engine);
        glDeleteFramebuffers(1, &bound);
        glDeleteTextures(2, textures);
    });
}

}  // namespace
