// Textures through the layer: every format read back as the shader sees it, depth compare,
// cube faces, updates, frame buffers and textures the layer does not own.
#include <cmath>

#include "engine/rendering/gfx/texture_format.h"
#include "gfx_fixture.h"

namespace ae::test {
namespace {

constexpr const char* k_sample_fs = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform highp sampler2D s_tex;
out vec4 o_color;
void main() { o_color = texture(s_tex, v_uv); }
)";

class TextureTest : public GfxTest {
protected:
    // Draws a quad over view 0 with the fragment shader and the texture on stage 0.
    void draw_quad(gfx::ProgramHandle program, gfx::TextureHandle texture, uint64_t state = gfx::STATE_DEFAULT,
                   gfx::ViewId view = 0) {
        if (!gfx::is_valid(_quad)) _quad = gfx::create_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), textured_layout());
        if (!gfx::is_valid(_sampler)) _sampler = gfx::create_uniform("s_tex", gfx::UniformType::Sampler);
        on_gl([&] {
            gfx::set_vertex_buffer(0, _quad);
            gfx::set_state(state | gfx::STATE_PT_TRISTRIP);
            if (gfx::is_valid(texture)) gfx::set_texture(0, _sampler, texture);
            gfx::submit(view, program);
        });
    }

    // A 4x4 D32 target made to be compared (compare less-or-equal), into which view 0 draws a
    // quad at depth 0.5: a depth-only frame buffer.
    gfx::TextureHandle depth_at_half() {
        gfx::TextureHandle depth = gfx::create_texture_2d(4, 4, false, 1, gfx::TextureFormat::D32, 0x2150A);
        gfx::FrameBufferHandle depth_fb = gfx::create_frame_buffer(1, &depth, false);
        EXPECT_TRUE(gfx::is_valid(depth_fb));
        gfx::set_view_frame_buffer(0, depth_fb);
        gfx::set_view_rect(0, 0, 0, 4, 4);
        gfx::set_view_clear(0, gfx::CLEAR_DEPTH, 0, 1.0f);
        draw_quad(make_program("#version 300 es\nprecision highp float;\nvoid main() {}\n"), {},
                  gfx::STATE_WRITE_Z | gfx::STATE_DEPTH_TEST_LESS, 0);
        return depth;
    }

    gfx::VertexBufferHandle _quad;
    gfx::UniformHandle _sampler;
};

// Bytes of one texel of `format` holding `value` in every channel it has.
std::vector<uint8_t> encode(const gfx::FormatInfo& info, const float value[4]) {
    std::vector<uint8_t> bytes(info.bytes_per_pixel);
    for (int c = 0; c < info.channels; ++c) {
        switch (info.kind) {
            case gfx::ChannelKind::Unorm8: bytes[size_t(c)] = uint8_t(std::lround(value[c] * 255.0f)); break;
            case gfx::ChannelKind::Unorm16: {
                const uint16_t v = uint16_t(std::lround(value[c] * 65535.0f));
                std::memcpy(&bytes[size_t(c) * 2], &v, 2);
                break;
            }
            case gfx::ChannelKind::Half: {
                const uint16_t v = gfx::float_to_half(value[c]);
                std::memcpy(&bytes[size_t(c) * 2], &v, 2);
                break;
            }
            case gfx::ChannelKind::Depth24: {
                const uint32_t v = uint32_t(double(value[c]) * 4294967295.0);
                std::memcpy(&bytes[0], &v, 4);
                break;
            }
            default: std::memcpy(&bytes[size_t(c) * 4], &value[c], 4); break;
        }
    }
    return bytes;
}

TEST_F(TextureTest, EveryFormatSamplesBackWhatWasUploaded) {
    const float texels[2][4] = {{0.25f, 0.5f, 0.75f, 1.0f}, {1.0f, 0.0f, 0.5f, 0.25f}};
    for (uint32_t format = gfx::TextureFormat::R8; format < gfx::TextureFormat::Count; ++format) {
        const gfx::FormatInfo& info = *gfx::format_info(format);
        SCOPED_TRACE(info.name);
        target(2, 1, gfx::TextureFormat::RGBA32F);
        std::vector<uint8_t> data = encode(info, texels[0]);
        const std::vector<uint8_t> second = encode(info, texels[1]);
        data.insert(data.end(), second.begin(), second.end());
        gfx::TextureHandle texture = gfx::create_texture_2d(2, 1, false, 1, gfx::TextureFormat::Enum(format), 0x140,
                                                            gfx::copy(data.data(), uint32_t(data.size())));
        draw_quad(make_program(k_sample_fs), texture);
        frame();
        const std::vector<float> pixels = read_colour_floats(2, 1);
        // 8-bit channels hold the nearest of 255 steps.
        const float tolerance = info.kind == gfx::ChannelKind::Unorm8 ? 1.0f / 255 : 1e-3f;
        for (int x = 0; x < 2; ++x) {
            for (int c = 0; c < 4; ++c) {
                // Missing colour channels read 0, a missing alpha 1; a depth texture reads (d, 0, 0, 1).
                const float expected = c < info.channels ? texels[x][c] : (c == 3 ? 1.0f : 0.0f);
                EXPECT_NEAR(pixels[size_t(x) * 4 + c], expected, tolerance) << "texel " << x << " channel " << c;
            }
        }
        on_gl([] {
            gfx::shutdown();
            gfx::init();
        });
        _quad = {};
        _sampler = {};
    }
}

TEST_F(TextureTest, ShadowMapComparesLessOrEqualAgainstItsDepth) {
    const gfx::TextureHandle shadow = depth_at_half();
    // View 1 compares references 0.4 (left pixel) and 0.6 (right pixel) against the map.
    target(2, 1, gfx::TextureFormat::RGBA8, 1);
    draw_quad(make_program(R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform highp sampler2DShadow s_tex;
out vec4 o_color;
void main() { o_color = vec4(texture(s_tex, vec3(0.5, 0.5, v_uv.x < 0.5 ? 0.4 : 0.6))); }
)"),
              shadow, gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A, 1);
    frame();
    const std::vector<uint8_t> pixels = read_colour(2, 1);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 0}));
}

// A depth target made to be compared (compare less-or-equal in its flags) read by one draw both
// ways: its depth through a plain sampler and its comparison through a shadow sampler. The next
// frame compares a texture made without comparison through the shadow sampler.
TEST_F(TextureTest, DepthTargetReadsPlainThroughSampler2DAndComparesThroughShadowSampler) {
    const gfx::TextureHandle depth = depth_at_half();
    target(2, 1, gfx::TextureFormat::RGBA8, 1);
    gfx::UniformHandle plain = gfx::create_uniform("s_plain", gfx::UniformType::Sampler);
    gfx::UniformHandle shadow = gfx::create_uniform("s_shadow", gfx::UniformType::Sampler);
    gfx::ProgramHandle both = make_program(R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform highp sampler2D s_plain;
uniform highp sampler2DShadow s_shadow;
out vec4 o_color;
void main() {
    float reference = v_uv.x < 0.5 ? 0.4 : 0.6;
    o_color = vec4(texture(s_plain, vec2(0.5)).r, texture(s_shadow, vec3(0.5, 0.5, reference)), 0.0, 1.0);
}
)");
    // Both stages take the texture's own flags: the program's samplers decide how it is read.
    on_gl([&] {
        gfx::set_vertex_buffer(0, _quad);
        gfx::set_state(gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A | gfx::STATE_PT_TRISTRIP);
        gfx::set_texture(1, plain, depth);
        gfx::set_texture(2, shadow, depth);
        gfx::submit(1, both);
    });
    frame();
    EXPECT_EQ(read_colour(2, 1), (std::vector<uint8_t>{128, 255, 0, 255, 128, 0, 0, 255}));

    // A plain texture through a shadow sampler compares less-or-equal: 0.4 and 0.6 against 0.5.
    target(2, 1, gfx::TextureFormat::RGBA8, 1);
    const float half = 0.5f;
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); i += 4) std::memcpy(&texels[i], &half, 4);
    gfx::TextureHandle plain_depth = gfx::create_texture_2d(4, 4, false, 1, gfx::TextureFormat::D32, 0x140,
                                                            gfx::copy(texels.data(), uint32_t(texels.size())));
    on_gl([&] {
        gfx::set_vertex_buffer(0, _quad);
        gfx::set_state(gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A | gfx::STATE_PT_TRISTRIP);
        gfx::set_texture(1, plain, depth, 0x140);
        gfx::set_texture(2, shadow, plain_depth);
        gfx::submit(1, both);
    });
    frame();
    EXPECT_EQ(read_colour(2, 1), (std::vector<uint8_t>{128, 255, 0, 255, 128, 0, 0, 255}));
}

// Six faces of solid colours, +X first; face i = (40i, 255 - 40i, i, 255).
std::vector<uint8_t> face_colour(int face) { return {uint8_t(40 * face), uint8_t(255 - 40 * face), uint8_t(face), 255}; }

TEST_F(TextureTest, CubeFacesAreSampledAlongTheirAxesAndUpdatedOneByOne) {
    std::vector<uint8_t> faces;
    for (int face = 0; face < 6; ++face) {
        for (int texel = 0; texel < 4; ++texel) {
            const std::vector<uint8_t> colour = face_colour(face);
            faces.insert(faces.end(), colour.begin(), colour.end());
        }
    }
    gfx::TextureHandle cube = gfx::create_texture_cube(2, false, 1, gfx::TextureFormat::RGBA8, 0x140,
                                                       gfx::copy(faces.data(), uint32_t(faces.size())));
    // -Y is replaced by an update with a padded pitch: 2 texels used of 3 per row.
    const uint8_t updated[] = {9, 8, 7, 255, 9, 8, 7, 255, 0, 0, 0, 0, 9, 8, 7, 255, 9, 8, 7, 255};
    gfx::update_texture_cube(cube, 0, 3, 0, 0, 0, 2, 2, gfx::copy(updated, sizeof(updated)), 12);
    target(6, 1);
    draw_quad(make_program(R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform samplerCube s_tex;
out vec4 o_color;
const vec3 k_axes[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1), vec3(0, 0, -1));
void main() { o_color = texture(s_tex, k_axes[int(v_uv.x * 6.0)]); }
)"),
              cube);
    frame();
    const std::vector<uint8_t> pixels = read_colour(6, 1);
    for (int face = 0; face < 6; ++face) {
        const std::vector<uint8_t> expected = face == 3 ? std::vector<uint8_t>{9, 8, 7, 255} : face_colour(face);
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + face * 4, pixels.begin() + face * 4 + 4), expected) << face;
    }
}

TEST_F(TextureTest, UpdatesWriteTheirRectangleAndRefuseWhatDoesNotFit) {
    const std::vector<uint8_t> black = solid(16, 0, 0, 0, 255);
    gfx::TextureHandle texture = gfx::create_texture_2d(4, 4, false, 1, gfx::TextureFormat::RGBA8, 0x140 | gfx::TEXTURE_RT,
                                                        gfx::copy(black.data(), uint32_t(black.size())));
    const std::vector<uint8_t> white = solid(4, 255, 255, 255, 255);
    gfx::update_texture_2d(texture, 0, 0, 1, 2, 2, 2, gfx::copy(white.data(), uint32_t(white.size())));
    LogCapture log;
    gfx::update_texture_2d(texture, 0, 0, 3, 3, 2, 2, gfx::copy(white.data(), uint32_t(white.size())));  // overhangs
    gfx::update_texture_2d(texture, 0, 0, 0, 0, 2, 2, gfx::copy(white.data(), 8));                       // too few bytes
    frame();
    EXPECT_EQ(log.matching("refused").size(), 2u);
    std::vector<uint8_t> expected = black;
    for (int y : {2, 3}) {
        for (int x : {1, 2}) std::fill_n(expected.begin() + (y * 4 + x) * 4, 3, 255);
    }
    on_gl([&] { EXPECT_EQ(read_texture(GLuint(gfx::get_internal(texture)), 4, 4), expected); });
}

TEST_F(TextureTest, OverriddenTextureSamplesTheForeignName) {
    GLuint foreign = 0;
    on_gl([&] {
        const uint8_t green[] = {0, 255, 0, 255};
        glGenTextures(1, &foreign);
        glBindTexture(GL_TEXTURE_2D, foreign);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    });
    gfx::TextureHandle texture = gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8, 0x140);
    gfx::override_internal(texture, foreign);
    target(1, 1);
    draw_quad(make_program(k_sample_fs), texture);
    frame();
    EXPECT_EQ(read_colour(1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
    gfx::destroy(texture);
    frame();
    // The layer never deletes a texture it does not own.
    on_gl([&] {
        EXPECT_TRUE(glIsTexture(foreign));
        glDeleteTextures(1, &foreign);
    });
}

TEST_F(TextureTest, VolumeTextureHoldsItsSlices) {
    // 1×1×2: slice 0 red, slice 1 blue, sampled at depth 0.25 (left pixel) and 0.75 (right).
    const uint8_t slices[] = {255, 0, 0, 255, 0, 0, 255, 255};
    gfx::TextureHandle volume = gfx::create_texture_3d(1, 1, 2, false, gfx::TextureFormat::RGBA8, 0x140,
                                                       gfx::copy(slices, sizeof(slices)));
    target(2, 1);
    draw_quad(make_program(R"(#version 300 es
precision highp float;
precision highp sampler3D;
in vec2 v_uv;
uniform sampler3D s_tex;
out vec4 o_color;
void main() { o_color = texture(s_tex, vec3(0.5, 0.5, v_uv.x < 0.5 ? 0.25 : 0.75)); }
)"),
              volume);
    frame();
    EXPECT_EQ(read_colour(2, 1), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST_F(TextureTest, MipLevelsOfAFullChainAreEachUploaded) {
    // 2×2 level 0 red, 1×1 level 1 blue; sampling at level 1 gives blue.
    std::vector<uint8_t> levels = solid(4, 255, 0, 0, 255);
    levels.insert(levels.end(), {0, 0, 255, 255});
    gfx::TextureHandle texture = gfx::create_texture_2d(2, 2, true, 1, gfx::TextureFormat::RGBA8, 0x540,
                                                        gfx::copy(levels.data(), uint32_t(levels.size())));
    target(1, 1);
    draw_quad(make_program(R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D s_tex;
out vec4 o_color;
void main() { o_color = textureLod(s_tex, v_uv, 1.0); }
)"),
              texture);
    frame();
    EXPECT_EQ(read_colour(1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
}

}  // namespace
}  // namespace ae::test
