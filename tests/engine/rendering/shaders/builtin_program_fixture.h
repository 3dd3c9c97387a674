// Draws with the built-in database's programs on the render worker: a 64x64 RGBA8 target cleared
// to magenta on view 0, the screen-covering triangle under the full-screen projection, textures
// bound at their samplers' stages and uniforms set by name, as the renderer's passes do.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/gfx/gfx_fixture.h"
#include "engine/rendering/resource-manager/shader_database.h"
#include "support/external_image.h"
#include "support/shader_program_checks.h"

namespace ae::test {

constexpr int k_size = 64;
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

// RGBA bytes of a read-back (row 0 at the bottom).
inline std::array<int, 4> pixel_at(const std::vector<uint8_t>& pixels, int x, int y, int width = k_size) {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

inline ::testing::AssertionResult rgb_near(const std::array<int, 4>& got, std::array<int, 3> expected, int tolerance = 1) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(got[size_t(c)] - expected[size_t(c)]) > tolerance) {
            return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") expected ("
                                                 << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// `count` RGBA pixels of one colour.
inline std::vector<uint8_t> rgba_fill(int count, std::array<uint8_t, 4> colour) {
    return solid(count, colour[0], colour[1], colour[2], colour[3]);
}

class BuiltinProgramTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        database = std::make_unique<ShaderDatabase>();
        ASSERT_TRUE(database->read_builtin());
        target(k_size, k_size);
        gfx::set_view_clear(0, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, k_magenta);
        gfx::set_view_transform(0, nullptr, k_full_screen_projection);
        screen = vertices(screen_triangle());
    }
    void TearDown() override {
        database.reset();
        on_gl([this] {
            external_images.clear();
            if (!gl_textures.empty()) glDeleteTextures(GLsizei(gl_textures.size()), gl_textures.data());
        });
        GfxTest::TearDown();
    }

    gfx::ProgramHandle program(const char* name, const ShaderDefineChoices& choices = {}) {
        return database->get_program(name, choices);
    }
    gfx::VertexBufferHandle vertices(const std::vector<FullVertex>& list) {
        return gfx::create_vertex_buffer(gfx::copy(list.data(), uint32_t(list.size() * sizeof(FullVertex))), full_layout());
    }
    // Point sampled and clamped unless told otherwise.
    gfx::TextureHandle texture(int width, int height, const std::vector<uint8_t>& bytes,
                               gfx::TextureFormat::Enum format = gfx::TextureFormat::RGBA8, uint64_t flags = 0x14A) {
        return gfx::create_texture_2d(uint16_t(width), uint16_t(height), false, 1, format, flags,
                                      gfx::copy(bytes.data(), uint32_t(bytes.size())));
    }
    gfx::TextureHandle solid_texture(std::array<uint8_t, 4> colour) { return texture(2, 2, rgba_fill(4, colour)); }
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

    // Render thread, between the draw's set-up calls.
    void bind(const char* sampler, gfx::TextureHandle handle) {
        const uint32_t found = database->find_sampler(sampler);
        ASSERT_NE(found & 0xFFFF, ShaderDatabase::k_no_sampler) << sampler;
        gfx::set_texture(uint8_t(found >> 16), gfx::UniformHandle{uint16_t(found & 0xFFFF)}, handle);
    }
    void uniform(const char* name, const std::vector<float>& values) {
        const ShaderUniform found = database->find_uniform(name);
        ASSERT_TRUE(gfx::is_valid(found.handle)) << name;
        const uint16_t floats = gfx::uniform_element_floats(found.type);
        gfx::set_uniform(found.handle, values.data(), uint16_t(values.size() / floats));
    }

    // Submits one draw on view 0 after `setup` (textures, uniforms) on the render thread.
    void draw(gfx::ProgramHandle handle, const std::function<void()>& setup = [] {}, uint64_t state = k_write_colour,
              gfx::VertexBufferHandle buffer = {}) {
        on_gl([&] {
            setup();
            gfx::set_vertex_buffer(0, gfx::is_valid(buffer) ? buffer : screen);
            gfx::set_state(state);
            gfx::submit(0, handle);
        });
    }
    // Runs the frame and reads the target back, row 0 at the bottom.
    std::vector<uint8_t> drawn() {
        frame();
        return read_colour(k_size, k_size);
    }
    // The pixel where texture coordinate (u, v) of the screen triangle lands.
    static std::array<int, 2> at_texcoord(float u, float v) { return {int(u * k_size), int(v * k_size)}; }

    // Faults of the linked program against the database's tables (see shader_program_checks.h).
    std::vector<std::string> interface_faults(gfx::ProgramHandle handle) {
        std::vector<std::string> faults;
        on_gl([&] {
            faults = program_interface_faults(
                GLuint(gfx::get_internal(handle)),
                [&](const std::string& name, RegisteredUniform& found) {
                    const ShaderUniform registered = database->find_uniform(name.c_str());
                    found = {registered.type, registered.count};
                    return gfx::is_valid(registered.handle);
                },
                [&](const std::string& name, uint8_t& stage) {
                    const uint32_t registered = database->find_sampler(name.c_str());
                    stage = uint8_t(registered >> 16);
                    return (registered & 0xFFFF) != ShaderDatabase::k_no_sampler;
                });
        });
        return faults;
    }

    std::unique_ptr<ShaderDatabase> database;
    gfx::VertexBufferHandle screen;
    std::vector<std::unique_ptr<ExternalImage>> external_images;
    std::vector<GLuint> gl_textures;
};

}  // namespace ae::test
