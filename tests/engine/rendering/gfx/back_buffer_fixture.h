// The layer drawing into a 16×16 back buffer that the test makes with GL, as the engine stage
// makes its own, with one colour program and a full-view quad.
#pragma once

#include <GLES3/gl3.h>

#include "gfx_fixture.h"

namespace ae::test {

// RGBA at (x, y) of bottom-row-first pixels.
inline std::vector<uint8_t> pixel(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    // Pixels are four bytes each, and each row is `width` pixels long. For width 16, pixel (2, 1)
    // starts at (16 + 2) × 4 = 72.
    const size_t at = (size_t(y) * width + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// A GL frame buffer with an RGBA8 colour texture and, with `depth`, a depth-stencil buffer.
inline GLuint make_colour_frame_buffer(int width, int height, bool depth = false) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture gets a single immutable level, so it needs no mipmaps to be complete as an
    // attachment.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (depth) {
        GLuint renderbuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    }
    // The new buffer is cleared to transparent black while it is still bound, so tests start from
    // known pixels.
    const GLfloat zero[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, zero);
    // The default frame buffer is bound again so that the caller's binding is not left pointing at
    // the new one.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return framebuffer;
}

// The texture and renderbuffer names are recovered from the frame buffer's attachments, so only
// the frame buffer name needs to be kept.
inline void delete_colour_frame_buffer(GLuint framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint texture = 0;
    GLint renderbuffer = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
    // A depth-stencil attachment is also reported at the depth point. With no depth buffer, the
    // name stays 0 and the renderbuffer delete is skipped.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint names[2] = {GLuint(texture), GLuint(renderbuffer)};
    glDeleteTextures(1, &names[0]);
    if (renderbuffer) glDeleteRenderbuffers(1, &names[1]);
    glDeleteFramebuffers(1, &framebuffer);
}

// Every pixel of the frame buffer's colour attachment, bottom row first.
inline std::vector<uint8_t> read_pixels_of(GLuint framebuffer, int width = 16, int height = 16) {
    // The binding in place before the call is restored, so reading does not disturb the frame
    // buffer the caller had bound.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<uint8_t> pixels = read_pixels(0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return pixels;
}

// RGBA values for the u_color uniform. Half red has alpha 0.5 for blending tests.
constexpr float k_red[4] = {1, 0, 0, 1};
constexpr float k_half_red[4] = {1, 0, 0, 0.5f};
constexpr float k_green[4] = {0, 1, 0, 1};
constexpr float k_blue[4] = {0, 0, 1, 1};

class BackBufferTest : public GfxTest {
protected:
    static constexpr int k_size = 16;

    // The GL frame buffer must exist before gfx is reset to the same 16×16 size and told to draw
    // into it. The colour program, the uniform and the quad buffers are created after that. Direct
    // GL calls are wrapped in on_gl, as is every GL call in this fixture.
    void SetUp() override {
        GfxTest::SetUp();
        on_gl([&] { back_frame_buffer = make_colour_frame_buffer(k_size, k_size, true); });
        gfx::reset(k_size, k_size);
        gfx::set_back_buffer(uint16_t(back_frame_buffer));
        program = make_program(k_colour_fs, k_plain_vs);
        colour_uniform = gfx::create_uniform("u_color", gfx::UniformType::Vec4);
        quad = gfx::create_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), textured_layout());
        quad_indices = gfx::create_index_buffer(gfx::copy(k_quad_indices, sizeof(k_quad_indices)));
    }
    void TearDown() override {
        // The frame buffer is deleted before the base TearDown runs.
        on_gl([&] { delete_colour_frame_buffer(back_frame_buffer); });
        GfxTest::TearDown();
    }
    // A quad over the view in `rgba`, as triangles, so that the state word names the primitive.
    void draw_quad(gfx::ViewId view, const float* rgba, uint64_t state, gfx::ProgramHandle with = {},
                   uint32_t blend_rgba = 0) {
        gfx::set_vertex_buffer(0, quad);
        gfx::set_index_buffer(quad_indices);
        gfx::set_uniform(colour_uniform, rgba);
        gfx::set_state(state, blend_rgba);
        // The fixture's colour program is used unless a valid `with` is passed. blend_rgba is
        // passed to set_state together with the state word.
        gfx::submit(view, gfx::is_valid(with) ? with : program);
    }
    std::vector<uint8_t> read_back_buffer() {
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = read_pixels_of(back_frame_buffer); });
        return pixels;
    }

    // The GL name of the frame buffer that gfx uses as its back buffer. It is narrowed to 16 bits
    // when it is handed to set_back_buffer.
    GLuint back_frame_buffer = 0;
    gfx::ProgramHandle program;
    gfx::UniformHandle colour_uniform;
    gfx::VertexBufferHandle quad;
    gfx::IndexBufferHandle quad_indices;
};

}  // namespace ae::test
