// A square colour framebuffer of the test's own, standing in for the engine stage's: the scene
// renderer's views that have no target of their own draw into it. Made and dropped on the render
// thread.
#pragma once

#include <GLES3/gl3.h>

#include <vector>

#include "engine/image-proc/filter_mgr/engine_framebuffer.h"
#include "support/gl_test_support.h"

namespace ae::test {

class StageFramebuffer {
public:
    void create(int side) {
        _side = side;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        set_engine_framebuffer_id(int(framebuffer));
    }
    void destroy() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        framebuffer = texture = 0;
    }
    // RGBA bytes, row 0 at the bottom.
    std::vector<uint8_t> read() const { return read_texture(texture, _side, _side); }

    GLuint texture = 0;
    GLuint framebuffer = 0;

private:
    int _side = 0;
};

}  // namespace ae::test
