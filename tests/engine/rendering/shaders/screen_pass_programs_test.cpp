// The full-screen passes: camera planes to RGB, the bloom chain's threshold, downsample, upsample
// and combine, the copy, and the off-screen guidance wedge.
#include <cstring>

#include "effect_program_fixture.h"

namespace ae::test::effect_programs {
namespace {

using ScreenPassTest = EffectProgramTest;

// Copies the floats' bytes as they lie in memory, so each value becomes one 4-byte texel of a D32
// texture below; four floats fill a 2x2 texture.
std::vector<uint8_t> bytes_of(const std::vector<float>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

TEST_F(ScreenPassTest, CameraTurnsLumaAndChromaPlanesIntoClampedRgb) {
    struct Case {
        uint8_t y, cb, cr;
        std::array<int, 3> rgb;
    };
    // Worked numbers for the first case: luma 153/255 = 0.6, with Cb and Cr 0.1 below and above
    // the middle 0.5, gives 0.6 + 1.402 x 0.1 = 0.74 (189), 0.6 + 0.344 x 0.1 − 0.714 x 0.1 =
    // 0.563 (144), and 0.6 − 1.772 x 0.1 = 0.423 (108). In the second case red works out below
    // zero and is expected clamped to 0.
    const Case cases[] = {{153, 102, 153, {189, 144, 108}}, {102, 204, 51, {0, 130, 238}}};
    const gfx::ProgramHandle camera = program("camera");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.y));
        // Both planes are uniform, so any pixel shows the case's colour and (10, 50) is just one
        // sample of it.
        const gfx::TextureHandle luma = texture(2, 2, std::vector<uint8_t>(4, c.y), gfx::TextureFormat::R8);
        const gfx::TextureHandle chroma = texture(2, 2, {c.cb, c.cr, c.cb, c.cr, c.cb, c.cr, c.cb, c.cr}, gfx::TextureFormat::RG8);
        draw(camera, [&] {
            bind("s_cameraImageY", luma);
            bind("s_cameraImageCbCr", chroma);
        });
        const std::vector<uint8_t> pixels = drawn();
        EXPECT_TRUE(rgb_near(pixel_at(pixels, 10, 50), c.rgb));
        // Alpha is checked on its own because rgb_near compares only three channels.
        EXPECT_EQ(pixel_at(pixels, 10, 50)[3], 255);
    }
}

TEST_F(ScreenPassTest, CameraPlanesAreReadWithSwappedCoordinates) {
    // Luma varies along the plane's u only; on the screen it must vary along v (rows).
    const gfx::TextureHandle luma = texture(2, 1, {0, 255}, gfx::TextureFormat::R8);
    const gfx::TextureHandle chroma = texture(1, 1, {128, 128}, gfx::TextureFormat::RG8);
    draw(program("camera"), [&] {
        bind("s_cameraImageY", luma);
        bind("s_cameraImageCbCr", chroma);
    });
    const std::vector<uint8_t> pixels = drawn();
    // Chroma at 128 stays neutral, so each pixel is grey at the luma it read. Both pixels on a low
    // row stay black, across the whole width, while a high row turns white: screen rows follow the
    // plane's u.
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 5, 5), {0, 0, 0}, 2));
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 60, 5), {0, 0, 0}, 2));
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 5, 60), {255, 255, 255}, 2));
}

TEST_F(ScreenPassTest, ThresholdKeepsWhatExceedsItScaledByTheBrightestChannel) {
    struct Case {
        std::array<uint8_t, 4> colour;
        float threshold;
        std::array<int, 3> expected;
    };
    // Worked numbers for the first case: colour (0.8, 0.4, 0.2) with threshold 0.4. The brightest
    // channel, 0.8, exceeds it by 0.4, a scale of 0.4 / 0.8 = 0.5, which gives 102, 51, 26. The
    // second case's 0.2 grey stays under 0.5 and goes black.
    const Case cases[] = {{{204, 102, 51, 255}, 0.4f, {102, 51, 26}}, {{51, 51, 51, 255}, 0.5f, {0, 0, 0}}};
    const gfx::ProgramHandle threshold = program("threshold");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        const gfx::TextureHandle picture = solid_texture(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
        draw(threshold, [&] {
            bind("s_tex", picture);
            uniform("u_threshold", {c.threshold, 0, 0, 0});
            // Depth comparison stays at 0 here and no depth textures are bound. The depth test
            // below sets it to 1.
            uniform("u_depth_compare", {0, 0, 0, 0});
        });
        EXPECT_TRUE(rgb_near(pixel_at(drawn(), 32, 32), c.expected));
    }
}

// The glow chain's depth targets are D32 made for comparison (compare less-or-equal); the pass
// must still read their depth: glow behind the scene's depth goes, glow in front stays.
TEST_F(ScreenPassTest, ThresholdDropsGlowBehindTheReferenceDepthReadFromComparingTargets) {
    const gfx::TextureHandle picture = solid_texture(204, 102, 51, 255);
    // Glow depth 0.6 on the left column of texels, 0.4 on the right; the scene's depth 0.5.
    const gfx::TextureHandle glow_depth =
        texture(2, 2, bytes_of({0.6f, 0.4f, 0.6f, 0.4f}), gfx::TextureFormat::D32, 0x2150A);
    const gfx::TextureHandle scene_depth =
        texture(2, 2, bytes_of({0.5f, 0.5f, 0.5f, 0.5f}), gfx::TextureFormat::D32, 0x2114A);
    draw(program("threshold"), [&] {
        bind("s_tex", picture);
        bind("s_depth", glow_depth);
        bind("s_depth_refer", scene_depth);
        uniform("u_threshold", {0.4f, 0, 0, 0});
        uniform("u_depth_compare", {1, 0, 0, 0});
    });
    const std::vector<uint8_t> pixels = drawn();
    // Pixel column 10 falls in the glow's left texel column (0.6, behind the scene's 0.5) and goes
    // black. Column 54 falls in the right one (0.4, in front) and keeps the first threshold case's
    // 102, 51, 26.
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 10, 32), {0, 0, 0}));
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 54, 32), {102, 51, 26}));
}

TEST_F(ScreenPassTest, DownsampleKeepsAUniformPictureAndUpsampleScalesByIntensity) {
    const gfx::TextureHandle picture = solid_texture(200, 100, 50, 255);
    draw(program("downsample"), [&] {
        bind("s_tex", picture);
        uniform("u_pixelSize", {1.0f / 32, 1.0f / 32, 0, 0});
    });
    std::vector<uint8_t> pixels = drawn();
    // A uniform source is unchanged by any set of tap weights summing to one, so the corners and
    // the centre all read the source colour.
    for (const auto& at : {std::array<int, 2>{0, 0}, {32, 32}, {63, 63}}) {
        EXPECT_TRUE(rgb_near(pixel_at(pixels, at[0], at[1]), {200, 100, 50}));
    }
    draw(program("upsample"), [&] {
        bind("s_tex", picture);
        uniform("u_pixelSize", {1.0f / 32, 1.0f / 32, 0, 0});
        uniform("u_intensity", {0.5f, 0, 0, 0});
    });
    pixels = drawn();
    for (const auto& at : {std::array<int, 2>{0, 0}, {32, 32}, {63, 63}}) {
        // Intensity 0.5 halves the uniform picture: 200, 100, 50 becomes 100, 50, 25.
        EXPECT_TRUE(rgb_near(pixel_at(pixels, at[0], at[1]), {100, 50, 25}));
    }
}

TEST_F(ScreenPassTest, DownsampleAndUpsampleWeighTheirTaps) {
    // One bright texel in a dark picture of the target's size: each pixel around it shows the
    // weight of the tap that lands on it.
    std::vector<uint8_t> dark(k_size * k_size * 4, 0);
    // Byte 0 of texel (32, 32) is its red channel. Every other byte stays 0, so only red carries
    // the tap weights.
    dark[(size_t(32) * k_size + 32) * 4] = 255;
    const gfx::TextureHandle picture = texture(k_size, k_size, dark);
    struct Tap {
        int dx, dy;
        int red;  // 255 x the tap's weight
    };
    struct Case {
        const char* program;
        float pixel_size;  // in texels: downsample's inner taps sit half of it away
        std::vector<Tap> taps;
    };
    // Downsample weights: 32 at the centre, 32 on each diagonal one texel out, 16 two texels along
    // an axis and 8 on the two-texel diagonals. That totals 32 + 128 + 64 + 32 = 256. (1, 0) lies
    // between taps and reads 0. Upsample is a 3x3 tent: 64, then 32 on the axes and 16 on the
    // diagonals, also 256. Nothing reaches two texels out.
    const Case cases[] = {
        {"downsample", 2, {{0, 0, 32}, {1, 1, 32}, {-1, 1, 32}, {2, 0, 16}, {0, -2, 16}, {2, 2, 8}, {-2, 2, 8}, {1, 0, 0}}},
        {"upsample", 1, {{0, 0, 64}, {1, 0, 32}, {0, -1, 32}, {1, 1, 16}, {-1, 1, 16}, {2, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        draw(program(c.program), [&] {
            bind("s_tex", picture);
            // Dividing by k_size turns the case's size in texels into texture coordinates, because
            // the source is k_size texels wide.
            uniform("u_pixelSize", {c.pixel_size / k_size, c.pixel_size / k_size, 0, 0});
            uniform("u_intensity", {1, 0, 0, 0});
        });
        const std::vector<uint8_t> pixels = drawn();
        for (const Tap& tap : c.taps) {
            // A tolerance of 1 absorbs the rounding of weights such as 8/255 in an 8-bit target.
            EXPECT_NEAR(pixel_at(pixels, 32 + tap.dx, 32 + tap.dy)[0], tap.red, 1) << tap.dx << ", " << tap.dy;
        }
    }
}

TEST_F(ScreenPassTest, FullScreenCopiesExactly) {
    const std::vector<uint8_t> picture = position_picture();
    // Filtered linearly, as the scene's targets are: the copy hits texel centres.
    const gfx::TextureHandle source = texture(k_size, k_size, picture, gfx::TextureFormat::RGBA8, 0);
    draw(program("full_screen"), [&] { bind("s_input", source); });
    // Exact equality: any sampling offset under the linear filter would blend neighbouring texels
    // of the position picture and change some bytes.
    EXPECT_EQ(drawn(), picture);
}

TEST_F(ScreenPassTest, BloomCombineAddsTheLightPictureUnderAdditiveState) {
    // The target is cleared to a dark colour first, so the result shows as a sum: the light's 100
    // added to each channel of the cleared colour.
    gfx::set_view_clear(k_main_view, gfx::CLEAR_COLOR, 0x0a141eff);
    const gfx::TextureHandle light = solid_texture(100, 100, 100, 255);
    draw(program("bloom_combine"), [&] { bind("s_light", light); }, 0x000000000222200Full);
    EXPECT_TRUE(rgb_near(pixel_at(drawn(), 32, 32), {110, 120, 130}, 0));
}

TEST_F(ScreenPassTest, OffScreenGuidanceIsAWhiteWedge) {
    // Nothing is bound or set before this draw.
    draw(program("off_sceen_guidance"));
    const std::vector<uint8_t> pixels = drawn();
    const std::array<int, 2> inside = at_texcoord(0.25f, 0.25f);
    EXPECT_TRUE(rgb_near(pixel_at(pixels, inside[0], inside[1]), {255, 255, 255}, 0));
    for (const auto& uv : {std::array<float, 2>{0.1f, 0.5f}, {0.9f, 0.25f}, {0.5f, 0.1f}}) {
        SCOPED_TRACE(uv[0]);
        const std::array<int, 2> outside = at_texcoord(uv[0], uv[1]);
        // Magenta is what these read-backs show where nothing was drawn.
        EXPECT_TRUE(rgb_near(pixel_at(pixels, outside[0], outside[1]), {255, 0, 255}, 0));
    }
}

}  // namespace
}  // namespace ae::test::effect_programs
