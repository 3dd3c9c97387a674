// Programs that show a texture or vertex colours: video (2D and external), web view, plane,
// navigation mesh, user interface and lines.
#include <map>

#include "effect_program_fixture.h"

namespace ae::test::effect_programs {
namespace {

using TexturedProgramsTest = EffectProgramTest;

TEST_F(TexturedProgramsTest, VideoWebViewAndPlaneShowTheirTexture) {
    struct Case {
        const char* program;
        const char* oes_choice;  // the video's NYXA_OES_TEXTURE choice, when it has the group
        bool external;
    };
    const Case cases[] = {{"video", "NYXA_DISABLED", false}, {"video", "NYXA_ENABLED", true},
                          {"webview", nullptr, true},        {"plane", nullptr, false}};
    const std::vector<uint8_t> picture = position_picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.external ? " external" : " 2D"));
        std::map<std::string, std::string> choices;
        if (c.oes_choice) choices["NYXA_OES_TEXTURE"] = c.oes_choice;
        const gfx::TextureHandle shown = c.external ? external(k_size, k_size, picture) : texture(k_size, k_size, picture);
        draw(program(c.program, choices), [&] { bind("s_texColor", shown); });
        EXPECT_EQ(drawn(), picture);
    }
}

TEST_F(TexturedProgramsTest, NaviMeshScrollsItsTextureAlongVByTimeTimesFade) {
    const std::vector<uint8_t> picture = position_picture();
    const gfx::TextureHandle path = texture(k_size, k_size, picture);
    // Scrolled by a quarter: screen v reads texture v − 0.25 (clamped at the bottom edge).
    draw(program("navi_mesh"), [&] {
        bind("s_texColor", path);
        uniform("u_time", {0.5f, 0, 0, 0});
        uniform("u_navi_fade", {0.5f, 0, 0, 0});
    });
    const std::vector<uint8_t> pixels = drawn();
    EXPECT_EQ(pixel_at(pixels, 7, 40), pixel_at(picture, 7, 24));
    EXPECT_EQ(pixel_at(pixels, 7, 63), pixel_at(picture, 7, 47));
}

TEST_F(TexturedProgramsTest, ImguiMultipliesVertexColourByTheFontInPixelPositions) {
    // A 32x32 pixel quad at (16, 16): two triangles in pixels, coloured (1, 0.5, 0.25, 1).
    std::vector<FullVertex> quad;
    for (const auto& corner : {std::array<float, 2>{16, 16}, {48, 16}, {16, 48}, {48, 16}, {48, 48}, {16, 48}}) {
        quad.push_back({{corner[0], corner[1], 0}, {0.5f, 0.5f}, {}, {}, {1, 0.5f, 0.25f, 1}, {}});
    }
    const gfx::TextureHandle font = solid_texture(128, 255, 255, 255);
    // Pixels from the top-left corner of the view.
    const std::vector<float> pixels_to_clip = {2.0f / k_size, 0, 0, 0, 0, -2.0f / k_size, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    draw(
        program("imgui"),
        [&] {
            bind("s_texfont", font);
            uniform("u_projmtx", pixels_to_clip);
        },
        k_write_colour, vertices(quad));
    const std::vector<uint8_t> pixels = drawn();
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 32, 32), {128, 128, 64}));
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 16, 16), {128, 128, 64}));
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 15, 32), {255, 0, 255}, 0));
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 48, 32), {255, 0, 255}, 0));
}

TEST_F(TexturedProgramsTest, DrawLinesDrawsALineInItsVertexColour) {
    // A horizontal line through the centre of pixel row 20 (from the top), green.
    const float y = 20.5f / k_size;
    std::vector<FullVertex> line = {{{0, y, 0}, {}, {}, {}, {0, 1, 0, 1}, {}}, {{1, y, 0}, {}, {}, {}, {0, 1, 0, 1}, {}}};
    draw(program("draw_lines"), [] {}, k_write_colour | gfx::STATE_PT_LINES, vertices(line));
    const std::vector<uint8_t> pixels = drawn();
    const int row = k_size - 1 - 20;  // read-backs start at the bottom
    for (int x : {0, 20, 63}) {
        EXPECT_TRUE(rgb_near(pixel_at(pixels, x, row), {0, 255, 0}, 0)) << x;
        EXPECT_TRUE(rgb_near(pixel_at(pixels, x, row + 1), {255, 0, 255}, 0)) << x;
        EXPECT_TRUE(rgb_near(pixel_at(pixels, x, row - 1), {255, 0, 255}, 0)) << x;
    }
}

}  // namespace
}  // namespace ae::test::effect_programs
