// The effect programs of the built-in database drawn as the renderer's passes draw them: the
// screen-covering triangle under the full-screen projection on a 64x64 RGBA8 target cleared to
// magenta, textures of every kind the programs sample (external ones made from an EGLImage) and
// uniforms set by their database names, one draw per frame.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "builtin_database_fixture.h"
#include "support/external_image.h"

namespace ae::test::effect_programs {

constexpr int k_size = 64;
constexpr gfx::ViewId k_main_view = 0;
constexpr uint32_t k_magenta = 0xff00ffff;
constexpr uint64_t k_write_colour = gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A;

// x and y from 0 to 1, y 0 at the top, depth 0 to 100 (column-major).
constexpr float k_full_screen_projection[16] = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -0.02f, 0, -1, 1, -1, 1};

// Every attribute the effect programs read: position, texture coordinate, normal, tangent,
// colour, bitangent.
struct FullVertex {
    float position[3];
    float texcoord[2];
    float normal[3];
    float tangent[4];
    float colour[4];
    float bitangent[4];
};

inline gfx::VertexLayout full_layout() {
    gfx::VertexLayout layout;
    layout.begin()
        .add(gfx::Attrib::Position, 3, gfx::AttribType::Float)
        .add(gfx::Attrib::TexCoord0, 2, gfx::AttribType::Float)
        .add(gfx::Attrib::Normal, 3, gfx::AttribType::Float)
        .add(gfx::Attrib::Tangent, 4, gfx::AttribType::Float)
        .add(gfx::Attrib::Color0, 4, gfx::AttribType::Float)
        .add(gfx::Attrib::Bitangent, 4, gfx::AttribType::Float)
        .end();
    return layout;
}

// The screen-covering triangle of the full-screen passes, texture coordinates 0 to 1 across the
// view with v 1 at the top (the layer's origin is bottom-left), facing +z, coloured white.
inline std::vector<FullVertex> screen_triangle(std::array<float, 4> tangent = {1, 0, 0, 1}) {
    std::vector<FullVertex> vertices = {
        {{-1, 0, 0}, {-1, 1}, {0, 0, 1}, {}, {1, 1, 1, 1}, {}},
        {{1, 0, 0}, {1, 1}, {0, 0, 1}, {}, {1, 1, 1, 1}, {}},
        {{1, 2, 0}, {1, -1}, {0, 0, 1}, {}, {1, 1, 1, 1}, {}},
    };
    for (FullVertex& vertex : vertices) std::copy(tangent.begin(), tangent.end(), vertex.tangent);
    return vertices;
}

using Pixel = std::array<uint8_t, 4>;

// Pixel (x, y) of a 64x64 read-back, y counted from the bottom row.
inline Pixel pixel_at(const std::vector<uint8_t>& pixels, int x, int y) {
    const size_t at = (size_t(y) * k_size + size_t(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

inline ::testing::AssertionResult rgb_near(const Pixel& got, std::array<int, 3> expected, int tolerance = 1) {
    for (size_t c = 0; c < 3; ++c) {
        if (std::abs(int(got[c]) - expected[c]) > tolerance) {
            return ::testing::AssertionFailure() << "got (" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2])
                                                 << ") expected (" << expected[0] << ", " << expected[1] << ", "
                                                 << expected[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// `count` RGBA pixels of one colour.
inline std::vector<uint8_t> rgba_fill(int count, std::array<uint8_t, 4> colour) {
    return solid(count, colour[0], colour[1], colour[2], colour[3]);
}

// A target-sized picture whose every pixel says where it is: (x * 3, y * 5, 200, 255), row 0 first.
inline std::vector<uint8_t> position_picture() {
    std::vector<uint8_t> picture;
    for (int y = 0; y < k_size; ++y) {
        for (int x = 0; x < k_size; ++x) picture.insert(picture.end(), {uint8_t(x * 3), uint8_t(y * 5), 200, 255});
    }
    return picture;
}

class EffectProgramTest : public BuiltinDatabaseTest {
protected:
    void SetUp() override {
        BuiltinDatabaseTest::SetUp();
        target(k_size, k_size, gfx::TextureFormat::RGBA8, k_main_view);
        gfx::set_view_clear(k_main_view, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, k_magenta);
        gfx::set_view_transform(k_main_view, nullptr, k_full_screen_projection);
        screen = vertices(screen_triangle());
    }
    void TearDown() override {
        // The layer neither owns nor deletes the GL textures behind external handles.
        on_gl([this] {
            external_images.clear();
            if (!gl_textures.empty()) glDeleteTextures(GLsizei(gl_textures.size()), gl_textures.data());
        });
        BuiltinDatabaseTest::TearDown();
    }

    gfx::VertexBufferHandle vertices(const std::vector<FullVertex>& list) {
        return gfx::create_vertex_buffer(gfx::copy(list.data(), uint32_t(list.size() * sizeof(FullVertex))), full_layout());
    }
    // A 1x1 texture of one colour.
    static gfx::TextureHandle solid_texture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        const uint8_t texel[4] = {r, g, b, a};
        return gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8, 0x14A, gfx::copy(texel, 4));
    }
    // Point sampled and clamped unless told otherwise.
    gfx::TextureHandle texture(int width, int height, const std::vector<uint8_t>& bytes,
                               gfx::TextureFormat::Enum format = gfx::TextureFormat::RGBA8, uint64_t flags = 0x14A) {
        return gfx::create_texture_2d(uint16_t(width), uint16_t(height), false, 1, format, flags,
                                      gfx::copy(bytes.data(), uint32_t(bytes.size())));
    }
    // Faces +X, -X, +Y, -Y, +Z, -Z, each 2x2 of one colour.
    gfx::TextureHandle cube(const std::array<std::array<uint8_t, 4>, 6>& faces) {
        std::vector<uint8_t> bytes;
        for (const auto& face : faces) {
            const std::vector<uint8_t> side = rgba_fill(4, face);
            bytes.insert(bytes.end(), side.begin(), side.end());
        }
        return gfx::create_texture_cube(2, false, 1, gfx::TextureFormat::RGBA8, 0x14A,
                                        gfx::copy(bytes.data(), uint32_t(bytes.size())));
    }
    // An external texture holding `rgba`, made from an EGLImage of a 2D texture; the layer's
    // handle samples it from the next frame.
    gfx::TextureHandle external(int width, int height, const std::vector<uint8_t>& rgba) {
        GLuint name = 0;
        on_gl([&] {
            GLuint source = 0;
            glGenTextures(1, &source);
            gl_textures.push_back(source);
            glBindTexture(GL_TEXTURE_2D, source);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, 0);
            external_images.push_back(std::make_unique<ExternalImage>(source));
            name = external_images.back()->name();
            if (name) {
                glBindTexture(GL_TEXTURE_EXTERNAL_OES, name);
                glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glBindTexture(GL_TEXTURE_EXTERNAL_OES, 0);
            }
        });
        EXPECT_NE(name, 0u) << "no external texture: EGL image extensions missing";
        gfx::TextureHandle handle = gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8);
        gfx::override_internal(handle, name, true);
        return handle;
    }

    // Submits one draw on the main view after `setup` (textures, uniforms) on the render thread.
    void draw(gfx::ProgramHandle handle, const std::function<void()>& setup = [] {}, uint64_t state = k_write_colour,
              gfx::VertexBufferHandle buffer = {}) {
        on_gl([&] {
            setup();
            gfx::set_vertex_buffer(0, gfx::is_valid(buffer) ? buffer : screen);
            gfx::set_state(state);
            gfx::submit(k_main_view, handle);
        });
    }
    // Runs the frame and reads the target back, row 0 at the bottom.
    std::vector<uint8_t> drawn() {
        frame();
        return read_colour(k_size, k_size);
    }
    // The pixel where texture coordinate (u, v) of the screen triangle lands.
    static std::array<int, 2> at_texcoord(float u, float v) { return {int(u * k_size), int(v * k_size)}; }

    gfx::VertexBufferHandle screen;
    std::vector<std::unique_ptr<ExternalImage>> external_images;
    std::vector<GLuint> gl_textures;
};

}  // namespace ae::test::effect_programs
