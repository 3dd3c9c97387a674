// Views, their order and settings, and the draw state words, drawn into a back buffer the test
// makes with GL and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/rendering/gfx/gfx.h"
#include "back_buffer_fixture.h"

namespace ae::test {
namespace {

using ViewsTest = BackBufferTest;

TEST_F(ViewsTest, ViewsRunByIdIntoTheirTargetsWhateverTheSubmissionOrder) {
    // View 0 clears the back buffer red (depth to 0, so only a depth clear lets later draws
    // pass); view 3 clears depth and draws green on the left half; view 43 draws blue on the
    // top-right quarter; view 4 clears its own target; view 5 was cleared once and then left alone.
    gfx::set_view_clear(0, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, 0xff0000ff, 0.0f);
    gfx::set_view_clear(3, gfx::CLEAR_DEPTH, 0, 1.0f);
    gfx::set_view_rect(3, 0, 0, 8, 16);
    gfx::set_view_rect(43, 8, 0, 8, 8);
    target(2, 2, gfx::TextureFormat::RGBA8, 4);
    gfx::set_view_clear(4, gfx::CLEAR_COLOR, 0x30303000);
    const gfx::TextureHandle own_colour = colour;
    target(2, 2, gfx::TextureFormat::RGBA8, 5);
    gfx::set_view_clear(5, gfx::CLEAR_COLOR, 0x10203040);
    on_gl([&] {
        gfx::touch(5);
        gfx::frame();
        gfx::set_view_clear(5, gfx::CLEAR_COLOR, 0xffffffff);
        draw_quad(43, k_blue, 0xF);
        gfx::touch(4);
        draw_quad(3, k_green, gfx::STATE_DEFAULT);
        gfx::touch(0);
        gfx::frame();
    });
    const std::vector<uint8_t> pixels = read_back_buffer();
    EXPECT_EQ(pixel(pixels, 16, 2, 3), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(pixels, 16, 12, 12), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(pixels, 16, 12, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(read_colour(2, 2), solid(4, 0x10, 0x20, 0x30, 0x40));
    std::vector<uint8_t> own_pixels;
    on_gl([&] { own_pixels = read_texture(GLuint(gfx::get_internal(own_colour)), 2, 2); });
    EXPECT_EQ(own_pixels, solid(4, 48, 48, 48, 0));
}

TEST_F(ViewsTest, RectsCountFromTheTopLeftAndClearOnlyThemselves) {
    struct Case {
        int x, y, width, height;
        int gl_x, gl_y, gl_width, gl_height;  // the white block, rows counted from the bottom
    };
    const Case cases[] = {
        {0, 10, 4, 4, 0, 2, 4, 4},
        {-5, 0, 0, 7, 0, 9, 1, 7},
        {12, 14, 4, 2, 12, 0, 4, 2},
    };
    gfx::set_view_clear(0, gfx::CLEAR_COLOR, 0x000000ff);
    gfx::set_view_clear(1, gfx::CLEAR_COLOR, 0xffffffff);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.width << "," << c.height);
        gfx::set_view_rect(1, c.x, c.y, c.width, c.height);
        on_gl([] {
            gfx::touch(0);
            gfx::touch(1);
            gfx::frame();
        });
        // Read-backs give the bottom row first, as the caps tell.
        ASSERT_TRUE(gfx::get_caps()->origin_bottom_left);
        const std::vector<uint8_t> pixels = read_back_buffer();
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= c.gl_x && x < c.gl_x + c.gl_width && y >= c.gl_y && y < c.gl_y + c.gl_height;
                ASSERT_EQ(pixels[(size_t(y) * 16 + x) * 4], inside ? 255 : 0) << x << "," << y;
            }
        }
    }
}

TEST_F(ViewsTest, DefaultModeGroupsProgramsAndSequentialKeepsSubmissionOrder) {
    // Two full-screen draws without depth test: the one that runs last shows. `first` was made
    // before `second`, so grouping by program runs it first.
    gfx::ProgramHandle first = program;
    gfx::ProgramHandle second = make_program(k_colour_fs, k_plain_vs);
    struct Case {
        gfx::ViewMode::Enum mode;
        gfx::ProgramHandle a, b;  // submitted in this order
        std::vector<uint8_t> shown;
    };
    const Case cases[] = {
        {gfx::ViewMode::Sequential, second, first, {0, 0, 255, 255}},
        {gfx::ViewMode::Default, second, first, {255, 0, 0, 255}},
        // Draws of one program keep their order in either mode.
        {gfx::ViewMode::Default, first, first, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        gfx::set_view_mode(0, c.mode);
        on_gl([&] {
            draw_quad(0, k_red, 0xF, c.a);
            draw_quad(0, k_blue, 0xF, c.b);
            gfx::frame();
        });
        EXPECT_EQ(pixel(read_back_buffer(), 16, 8, 8), c.shown);
    }
}

TEST_F(ViewsTest, ResetViewForgetsItsSettings) {
    gfx::set_view_clear(1, gfx::CLEAR_COLOR, 0xffffffff);
    gfx::set_view_rect(1, 0, 0, 2, 2);
    gfx::set_view_clear(0, gfx::CLEAR_COLOR, 0x000000ff);
    gfx::reset_view(1);
    on_gl([] {
        gfx::touch(0);
        gfx::touch(1);
        gfx::frame();
    });
    EXPECT_EQ(read_back_buffer(), solid(256, 0, 0, 0, 255));
}

// One draw with a state word over a back buffer cleared blue (depth 1), then a probe that writes
// green only where a depth test LESS at the same depth passes, that is where no depth was written.
TEST_F(ViewsTest, StateWordsSetWritesDepthBlendingCullingAndPrimitives) {
    enum Geometry { Quad, Points, Line };
    struct Case {
        const char* name;
        uint64_t state;
        uint32_t rgba;
        Geometry geometry;
        std::vector<uint8_t> centre;  // after the probe
        int lit;                      // pixels the draw turned red
    };
    const uint64_t separate = gfx::state_blend_func_separate(gfx::STATE_BLEND_ONE, gfx::STATE_BLEND_ZERO,
                                                             gfx::STATE_BLEND_ZERO, gfx::STATE_BLEND_ONE);
    const uint64_t factor = gfx::state_blend_func(gfx::STATE_BLEND_FACTOR, gfx::STATE_BLEND_ZERO);
    const Case cases[] = {
        {"all channels", 0xF, 0, Quad, {255, 255, 0, 128}, 256},
        {"red only", 0x1, 0, Quad, {255, 255, 255, 255}, 256},
        {"alpha blend", 0x656500F, 0, Quad, {128, 255, 127, 191}, 256},
        {"additive", 0x222200F, 0, Quad, {255, 255, 255, 255}, 256},
        {"default", 0x010000500000001F, 0, Quad, {255, 0, 0, 128}, 256},
        {"separate blend", 0xF | separate, 0, Quad, {255, 255, 0, 255}, 256},
        {"blend factor", 0xF | factor, 0x80808080, Quad, {128, 255, 0, 64}, 256},
        {"depth write alone", gfx::STATE_WRITE_Z, 0, Quad, {0, 0, 255, 255}, 0},
        {"cull clockwise", 0xF | gfx::STATE_CULL_CW, 0, Quad, {255, 255, 0, 128}, 256},
        {"cull counter-clockwise", 0xF | gfx::STATE_CULL_CCW, 0, Quad, {0, 255, 255, 255}, 0},
        {"points", 0xF | gfx::STATE_PT_POINTS, 0, Points, {255, 255, 0, 128}, 3},
        {"lines", 0xF | gfx::STATE_PT_LINES, 0, Line, {255, 255, 0, 128}, 16},
    };
    gfx::set_view_clear(0, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, 0x0000ffff, 1.0f);
    gfx::ProgramHandle probe = make_program(k_colour_fs, k_plain_vs);
    // Three points, the centre pixel among them, and a line along the centre row, at pixel centres.
    const float points[] = {1.0f / 16, 1.0f / 16, 0, -15.0f / 16, -15.0f / 16, 0, 15.0f / 16, 15.0f / 16, 0};
    const float line[] = {-1, 1.0f / 16, 0, 1, 1.0f / 16, 0};
    gfx::VertexLayout layout;
    layout.begin().add(gfx::Attrib::Position, 3, gfx::AttribType::Float).end();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> before_probe;
        on_gl([&] {
            if (c.geometry == Quad) {
                draw_quad(0, k_half_red, c.state, program, c.rgba);
            } else {
                const float* data = c.geometry == Points ? points : line;
                const uint32_t count = c.geometry == Points ? 3 : 2;
                gfx::TransientVertexBuffer tvb;
                gfx::alloc_transient_vertex_buffer(&tvb, count, layout);
                std::memcpy(tvb.data, data, tvb.size);
                gfx::set_vertex_buffer(0, &tvb);
                gfx::set_uniform(colour_uniform, k_half_red);
                gfx::set_state(c.state, c.rgba);
                gfx::submit(0, program);
            }
            gfx::frame();
            before_probe = read_pixels_of(back_frame_buffer);
            gfx::set_view_clear(0, 0);
            draw_quad(0, k_green, gfx::STATE_WRITE_G | gfx::STATE_DEPTH_TEST_LESS, probe);
            gfx::frame();
            gfx::set_view_clear(0, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, 0x0000ffff, 1.0f);
        });
        int lit = 0;
        for (size_t i = 0; i < before_probe.size(); i += 4) lit += before_probe[i] > 0;
        EXPECT_EQ(lit, c.lit);
        EXPECT_EQ(pixel(read_back_buffer(), 16, 8, 8), c.centre);
    }
}

TEST_F(ViewsTest, AFrameLeavesWritesOnAndScissorDiscardAndFeedbackOff) {
    on_gl([&] {
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_RASTERIZER_DISCARD);
        draw_quad(0, k_red, gfx::STATE_WRITE_R | gfx::STATE_BLEND_ADD);
        gfx::frame();
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        GLboolean depth_mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
        GLint feedback = 1;
        glGetIntegerv(GL_TRANSFORM_FEEDBACK_ACTIVE, &feedback);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3] && depth_mask);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_FALSE(glIsEnabled(GL_RASTERIZER_DISCARD));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(feedback, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    });
    // The draw ran although scissor and discard were left on before the frame.
    EXPECT_EQ(pixel(read_back_buffer(), 16, 8, 8)[0], 255);
}

TEST_F(ViewsTest, WithoutABackBufferDefaultViewsDrawNothingAndSayItOnce) {
    // No frame buffer made yet, and a name that is no frame buffer.
    for (uint16_t name : {gfx::k_no_back_buffer, uint16_t(0x7777)}) {
        SCOPED_TRACE(name);
        ae::test::LogCapture log;
        gfx::set_back_buffer(name);
        gfx::set_view_clear(0, gfx::CLEAR_COLOR, 0xffffffff);
        GLuint other = 0;
        on_gl([&] {
            // Whatever is bound must stay untouched.
            other = make_colour_frame_buffer(4, 4);
            for (int i = 0; i < 3; ++i) {
                glBindFramebuffer(GL_FRAMEBUFFER, other);
                draw_quad(0, k_red, 0xF);
                gfx::frame();
            }
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        });
        EXPECT_EQ(log.matching("no back buffer").size(), 1u);
        on_gl([&] {
            EXPECT_EQ(read_pixels_of(other, 4, 4), solid(16, 0, 0, 0, 0));
            delete_colour_frame_buffer(other);
        });
        EXPECT_EQ(read_back_buffer(), solid(256, 0, 0, 0, 0));
    }
}

}  // namespace
}  // namespace ae::test
