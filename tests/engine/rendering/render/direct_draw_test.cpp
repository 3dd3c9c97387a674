// The render system's direct-GL drawing: immediate draws into a 16x16 target, read back.
#include <gtest/gtest.h>

#include "engine/rendering/direct-gl/shader.h"
#include "support/direct_gl_fixture.h"

namespace ae::test {
namespace {

// Positions go through Proj * View * World; the tests expect vertices in [-1, 1] to cover the
// matching part of the target, so these matrices must leave them in place.
constexpr const char* k_vertex =
    "attribute vec3 position; attribute vec4 color; attribute vec2 texcoord;\n"
    "uniform mat4 View, Proj, World; varying vec4 v_color; varying vec2 v_uv;\n"
    "void main() { v_color = color; v_uv = texcoord; gl_Position = Proj * View * World * vec4(position, 1.0); }\n";
constexpr const char* k_fragment =
    "precision mediump float; varying vec4 v_color; varying vec2 v_uv;\n"
    "void main() { gl_FragColor = v_color; }\n";
constexpr const char* k_textured_fragment =
    "precision mediump float; varying vec4 v_color; varying vec2 v_uv; uniform sampler2D TextureID;\n"
    "void main() { gl_FragColor = texture2D(TextureID, v_uv); }\n";

// Places the vertex at (x, y, 0) and maps the texcoord from [-1, 1] to [0, 1], e.g. (-1, 1) gives
// (0, 1). It is coloured opaque red with a +z normal.
DrawCommand::Vertex vertex(float x, float y) { return {{x, y, 0}, {(x + 1) / 2, (y + 1) / 2}, {1, 0, 0, 1}, {0, 0, 1}}; }

class DirectDrawTest : public DirectGlTest {
protected:
    // Every command shares the same shader name and sources unless a test overrides them.
    DrawCommand command(std::vector<DrawCommand::Vertex> vertices, std::vector<uint32_t> indices = {}) {
        DrawCommand draw;
        draw.vertices = std::move(vertices);
        draw.indices = std::move(indices);
        draw.vertex_format = 6;
        draw.shader_name = "immediate";
        draw.vertex_source = k_vertex;
        draw.fragment_source = k_fragment;
        return draw;
    }
    // One opaque red texel and one all-zero texel, in the byte form that pixel() returns.
    static const std::vector<uint8_t> red() { return solid(1, 255, 0, 0, 255); }
    static const std::vector<uint8_t> clear() { return solid(1, 0, 0, 0, 0); }
};

TEST_F(DirectDrawTest, ATriangleOfThreeVerticesAndAQuadOfSixIndices) {
    on_gl([&] {
        make_framebuffer(16);
        // The triangle (-1,-1), (1,-1), (-1,1) covers the lower-left half, so texel (2, 2) is
        // inside it and (14, 14) stays clear.
        RenderSystem::get_instance()->draw_immediate(command({vertex(-1, -1), vertex(1, -1), vertex(-1, 1)}));
        EXPECT_EQ(pixel(2, 2), red());
        EXPECT_EQ(pixel(14, 14), clear());
        // Clearing first means the quad check cannot pass on the triangle's pixels.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        RenderSystem::get_instance()->draw_immediate(
            command({vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, 1)}, {0, 1, 2, 0, 2, 3}));
        EXPECT_EQ(read_pixels(0, 0, 16, 16), solid(256, 255, 0, 0, 255));
    });
}

TEST_F(DirectDrawTest, LineWidthIsSetForLinesOnlyAndTheDepthTestIsLeftOn) {
    on_gl([&] {
        make_framebuffer(16);
        // Set beforehand so the check after each triangle draw shows that the line width was left
        // as it was.
        glLineWidth(2.0f);
        for (bool no_depth : {true, false}) {
            DrawCommand triangles = command({vertex(-1, -1), vertex(1, -1), vertex(-1, 1)});
            triangles.line_width = 5.0f;
            // Both values of no_depth_test must leave the depth test enabled after the draw.
            triangles.no_depth_test = no_depth;
            RenderSystem::get_instance()->draw_immediate(triangles);
            GLfloat width = 0;
            glGetFloatv(GL_LINE_WIDTH, &width);
            EXPECT_EQ(width, 2.0f);
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << no_depth;
        }
        DrawCommand lines = command({vertex(-1, 0), vertex(1, 0)});
        lines.mode = GL_LINES;
        lines.line_width = 3.0f;
        // A GL_LINES command applies its own width and leaves it set, which is why it is put back
        // to 1 at the end.
        RenderSystem::get_instance()->draw_immediate(lines);
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 3.0f);
        glLineWidth(1.0f);
    });
}

TEST_F(DirectDrawTest, WithoutAShaderNothingIsDrawn) {
    testing::internal::CaptureStdout();
    on_gl([&] {
        make_framebuffer(16);
        DrawCommand nameless = command({vertex(-1, -1), vertex(1, -1), vertex(-1, 1)});
        // With no name and no vertex source, no shader is made and the failure message is printed.
        nameless.shader_name.clear();
        nameless.vertex_source.clear();
        nameless.no_depth_test = true;
        RenderSystem::get_instance()->draw_immediate(nameless);
        DrawCommand broken = command({vertex(-1, -1), vertex(1, -1), vertex(-1, 1)});
        broken.shader_name = "broken";
        // This fragment source cannot compile, so this command fails too and also draws nothing.
        broken.fragment_source = "void main() { nope; }";
        RenderSystem::get_instance()->draw_immediate(broken);
        EXPECT_EQ(read_pixels(0, 0, 16, 16), solid(256, 0, 0, 0, 0));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("shader create fail\n"), std::string::npos);
    // Searching again from just past the first match shows the message was printed twice, once for
    // each failed command.
    EXPECT_NE(out.find("shader create fail\n", out.find("shader create fail\n") + 1), std::string::npos);
}

TEST_F(DirectDrawTest, ANamedTextureIsSampledFromUnitZero) {
    write_png("t.png", 2, 2, 0, 200, 100);
    testing::internal::CaptureStdout();
    on_gl([&] {
        make_framebuffer(16);
        DrawCommand textured = command({vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, 1)}, {0, 1, 2, 0, 2, 3});
        textured.fragment_source = k_textured_fragment;
        textured.shader_name = "textured";
        textured.texture_name = "t.png";
        RenderSystem::get_instance()->draw_immediate(textured);
        // The centre pixel takes the texture's colour with alpha 255, instead of the vertices'
        // red.
        EXPECT_EQ(pixel(8, 8), solid(1, 0, 200, 100, 255));
        glClear(GL_COLOR_BUFFER_BIT);
        // A missing file gives the texture failure message, and the draw leaves the cleared pixel
        // untouched.
        textured.texture_name = "absent.png";
        RenderSystem::get_instance()->draw_immediate(textured);
        EXPECT_EQ(pixel(8, 8), clear());
    });
    EXPECT_NE(testing::internal::GetCapturedStdout().find("texture create fail\n"), std::string::npos);
}

}  // namespace
}  // namespace ae::test
