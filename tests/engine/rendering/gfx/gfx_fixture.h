// The render-device layer set up on the render worker, with helpers to make shader blobs and
// programs, run frames and read frame buffers back.
#pragma once

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/rendering/gfx/gfx.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace ae::test {

// A blob as the shader compiler writes it: tag, hash, uniforms, text, 0.
inline std::vector<uint8_t> shader_blob(char kind, uint32_t hash, const std::string& code, uint8_t version = 5,
                                        const std::vector<std::string>& uniforms = {}) {
    std::vector<uint8_t> blob = {uint8_t(kind), 'S', 'H', version};
    auto put = [&](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        blob.insert(blob.end(), bytes, bytes + size);
    };
    put(&hash, 4);
    const uint16_t count = uint16_t(uniforms.size());
    put(&count, 2);
    for (const std::string& name : uniforms) {
        const uint8_t length = uint8_t(name.size());
        put(&length, 1);
        put(name.data(), name.size());
        const uint8_t type_num[2] = {gfx::UniformType::Vec4, 1};
        put(type_num, 2);
        const uint16_t regs[2] = {0, 1};
        put(regs, 4);
    }
    const uint32_t size = uint32_t(code.size());
    put(&size, 4);
    put(code.data(), code.size());
    blob.push_back(0);
    return blob;
}

inline gfx::ShaderHandle make_shader(char kind, const std::string& code, uint32_t hash = 0x1234) {
    const std::vector<uint8_t> blob = shader_blob(kind, hash, code);
    return gfx::create_shader(gfx::copy(blob.data(), uint32_t(blob.size())));
}

// Vertex shader of the tests: position and texture coordinate through u_modelViewProj.
constexpr const char* k_textured_vs = R"(#version 300 es
in vec3 a_position;
in vec2 a_texcoord0;
out vec2 v_uv;
uniform mat4 u_modelViewProj;
void main() { v_uv = a_texcoord0; gl_Position = u_modelViewProj * vec4(a_position, 1.0); }
)";

inline gfx::ProgramHandle make_program(const std::string& fragment, const std::string& vertex = k_textured_vs) {
    return gfx::create_program(make_shader('V', vertex), make_shader('F', fragment), true);
}

// Position and texture coordinate, the layout of the tests' geometry.
inline gfx::VertexLayout textured_layout() {
    gfx::VertexLayout layout;
    layout.begin().add(gfx::Attrib::Position, 3, gfx::AttribType::Float).add(gfx::Attrib::TexCoord0, 2, gfx::AttribType::Float).end();
    return layout;
}

// A quad over the whole view, as four vertices (x, y, z, u, v) in strip order.
constexpr float k_quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
constexpr uint16_t k_quad_indices[] = {0, 1, 2, 2, 1, 3};

// Position through u_modelViewProj; points are one pixel.
constexpr const char* k_plain_vs = R"(#version 300 es
in vec3 a_position;
uniform mat4 u_modelViewProj;
void main() { gl_PointSize = 1.0; gl_Position = u_modelViewProj * vec4(a_position, 1.0); }
)";

// The colour of u_color.
constexpr const char* k_colour_fs = R"(#version 300 es
precision highp float;
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)";

// Samples s_tex at the vertex shader's v_uv.
constexpr const char* k_sample_fs = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D s_tex;
out vec4 o_color;
void main() { o_color = texture(s_tex, v_uv); }
)";

class GfxTest : public RenderContextTest {
protected:
    void SetUp() override {
        RenderContextTest::SetUp();
        bool ready = false;
        on_gl([&] { ready = gfx::init(); });
        ASSERT_TRUE(ready);
    }
    void TearDown() override {
        on_gl([] { gfx::shutdown(); });
        RenderContextTest::TearDown();
    }
    void frame() {
        on_gl([] { gfx::frame(); });
    }
    // An RGBA8 render target of the given size with its frame buffer, drawn by view 0.
    gfx::FrameBufferHandle target(uint16_t width, uint16_t height, gfx::TextureFormat::Enum format = gfx::TextureFormat::RGBA8,
                                  gfx::ViewId view = 0) {
        colour = gfx::create_texture_2d(width, height, false, 1, format, gfx::TEXTURE_RT | 0x140);
        gfx::FrameBufferHandle fb = gfx::create_frame_buffer(1, &colour, true);
        gfx::set_view_frame_buffer(view, fb);
        gfx::set_view_rect(view, 0, 0, width, height);
        gfx::set_view_clear(view, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, 0x000000ff);
        return fb;
    }
    std::vector<uint8_t> read_colour(int width, int height) {
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = read_texture(GLuint(gfx::get_internal(colour)), width, height); });
        return pixels;
    }
    std::vector<float> read_colour_floats(int width, int height) {
        std::vector<float> pixels;
        on_gl([&] { pixels = read_texture<float>(GLuint(gfx::get_internal(colour)), width, height); });
        return pixels;
    }

    gfx::TextureHandle colour;
};

}  // namespace ae::test
