// The render-device layer against bare GL on the render worker, in pairs whose time ratio is the
// layer's cost: a 256×256 RGBA8 texture made from memory and destroyed again, a 64 KiB dynamic
// vertex buffer update, and a frame of 1,000 draws of one mesh and program, each with its own
// transform and vec4 (goal: 1.10 or less). The layer's side includes the frame that runs the work.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_gl.h"
#include "engine/context/context.h"
#include "engine/rendering/gfx/gfx.h"

namespace {

constexpr int k_size = 256;
// At 16 bytes per vertex (four floats, from the layout below) this is 4,096 vertices.
constexpr uint32_t k_update_bytes = 64 * 1024;

// Built on the first call and kept: 256 × 256 × 4 = 262,144 bytes, all with the same value.
const std::vector<uint8_t>& texels() {
    static const std::vector<uint8_t> data(k_size * k_size * 4, 0x7F);
    return data;
}

void BM_TextureCreate256_Layer(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        gfx::init();
        for (auto _ : state) {
            // gfx::copy gives the layer its own copy of the texels; the bare side copies them too,
            // so both sides pay for that copy.
            gfx::TextureHandle texture = gfx::create_texture_2d(
                k_size, k_size, false, 1, gfx::TextureFormat::RGBA8, 0x140,
                gfx::copy(texels().data(), uint32_t(texels().size())));
            // The first frame runs the creation and the second runs the destruction, so each
            // iteration completes both.
            gfx::frame();
            gfx::destroy(texture);
            gfx::frame();
        }
        // Waits for the GPU after the timed loop and before shutdown.
        glFinish();
        gfx::shutdown();
    });
}
BENCHMARK(BM_TextureCreate256_Layer);

void BM_TextureCreate256_BareGl(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        for (auto _ : state) {
            std::vector<uint8_t> copy = texels();  // the layer copies the caller's pixels too
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, k_size, k_size);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, k_size, k_size, GL_RGBA, GL_UNSIGNED_BYTE, copy.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            // Each iteration makes and deletes one texture, just as each layer iteration does.
            glDeleteTextures(1, &texture);
        }
        glFinish();
    });
}
BENCHMARK(BM_TextureCreate256_BareGl);

void BM_DynamicUpdate64K_Layer(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        gfx::init();
        std::vector<uint8_t> bytes(k_update_bytes, 1);
        gfx::VertexLayout layout;
        layout.begin().add(gfx::Attrib::Position, 4, gfx::AttribType::Float).end();
        // The buffer is created and run through one frame before the loop, so only the updates are
        // timed.
        gfx::DynamicVertexBufferHandle buffer =
            gfx::create_dynamic_vertex_buffer(gfx::copy(bytes.data(), k_update_bytes), layout);
        gfx::frame();
        for (auto _ : state) {
            // Each iteration hands the layer a fresh 64 KiB copy for the same buffer and runs a
            // frame to apply it.
            gfx::update(buffer, 0, gfx::copy(bytes.data(), k_update_bytes));
            gfx::frame();
        }
        glFinish();
        gfx::destroy(buffer);
        gfx::shutdown();
    });
}
BENCHMARK(BM_DynamicUpdate64K_Layer);

void BM_DynamicUpdate64K_BareGl(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        std::vector<uint8_t> bytes(k_update_bytes, 1);
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // The buffer is allocated once with the same bytes; the loop only overwrites them.
        glBufferData(GL_ARRAY_BUFFER, k_update_bytes, bytes.data(), GL_DYNAMIC_DRAW);
        for (auto _ : state) {
            std::vector<uint8_t> copy = bytes;  // the layer copies the caller's bytes too
            // The buffer stays bound for the whole loop, so each update is a single call.
            glBufferSubData(GL_ARRAY_BUFFER, 0, k_update_bytes, copy.data());
        }
        glFinish();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
    });
}
BENCHMARK(BM_DynamicUpdate64K_BareGl);

// Each frame makes 1,000 draws into a 64×64 target.
constexpr int k_draws = 1000;
constexpr int k_target = 64;

// u_model is an array of one element; the bare side asks for its location by the base name, which
// GL resolves to element 0.
constexpr const char* k_draw_vs = R"(#version 300 es
in vec3 a_position;
uniform mat4 u_model[1];
void main() { gl_Position = u_model[0] * vec4(a_position, 1.0); }
)";
constexpr const char* k_draw_fs = R"(#version 300 es
precision mediump float;
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)";
// One small triangle of three vertices, three floats each, drawn 1,000 times at different places.
constexpr float k_triangle[] = {-0.1f, -0.1f, 0, 0.1f, -0.1f, 0, 0, 0.1f, 0};
constexpr uint16_t k_triangle_indices[] = {0, 1, 2};

// A shader blob without a uniform list: the layer finds uniforms in the linked program.
const gfx::Memory* shader_blob(char kind, const char* code) {
    // The first byte is the kind character, 'V' or 'F' below; the other header bytes are passed on
    // as they are.
    std::vector<uint8_t> blob = {uint8_t(kind), 'S', 'H', 5, 0x34, 0x12, 0, 0, 0, 0};
    const uint32_t size = uint32_t(std::strlen(code));
    // The text's length follows in the machine's own byte order, then the text itself and a
    // closing zero byte.
    blob.insert(blob.end(), reinterpret_cast<const uint8_t*>(&size), reinterpret_cast<const uint8_t*>(&size) + 4);
    blob.insert(blob.end(), code, code + size);
    blob.push_back(0);
    // The blob is copied into layer memory, so the local vector may go out of scope.
    return gfx::copy(blob.data(), uint32_t(blob.size()));
}

// Where draw `i` goes and its colour.
void draw_values(int i, float* matrix, float* colour) {
    // The matrix is column-major, so elements 12 and 13 move the triangle. Draw i sits at column i
    // % 20 and row i / 20 of a grid starting at −0.95; for i = 45, x = 5/10 − 0.95 = −0.45 and y =
    // 2/25 − 0.95 = −0.87.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i % 20) / 10 - 0.95f, float(i / 20) / 25 - 0.95f, 0, 1};
    std::memcpy(matrix, m, sizeof(m));
    // Red and green repeat every 7 and every 11 draws; for i = 45 they are 3/7 ≈ 0.43 and 1/11 ≈
    // 0.09.
    colour[0] = float(i % 7) / 7;
    colour[1] = float(i % 11) / 11;
    colour[2] = 0.5f;
    colour[3] = 1;
}

// Only the framebuffer's name is returned; it is left bound, with a 64×64 RGBA8 texture as its
// colour attachment.
GLuint make_target() {
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, k_target, k_target);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return framebuffer;
}

void BM_Draw1000_Layer(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        const GLuint framebuffer = make_target();
        // The layer is set up at the same 64×64 size and given the framebuffer from make_target,
        // so both sides draw into targets of the same kind.
        gfx::init(k_target, k_target);
        gfx::set_back_buffer(uint16_t(framebuffer));
        gfx::VertexLayout layout;
        layout.begin().add(gfx::Attrib::Position, 3, gfx::AttribType::Float).end();
        gfx::VertexBufferHandle vb = gfx::create_vertex_buffer(gfx::copy(k_triangle, sizeof(k_triangle)), layout);
        gfx::IndexBufferHandle ib = gfx::create_index_buffer(gfx::copy(k_triangle_indices, sizeof(k_triangle_indices)));
        gfx::ProgramHandle program = gfx::create_program(gfx::create_shader(shader_blob('V', k_draw_vs)),
                                                         gfx::create_shader(shader_blob('F', k_draw_fs)), true);
        gfx::UniformHandle colour = gfx::create_uniform("u_color", gfx::UniformType::Vec4);
        gfx::set_view_clear(0, gfx::CLEAR_COLOR, 0x000000ff);
        // One frame before the loop runs the creation work, so that work is not timed.
        gfx::frame();
        float matrix[16];
        float value[4];
        for (auto _ : state) {
            // Every draw sets its buffers, transform, colour and state again and is then submitted
            // with the one program.
            for (int i = 0; i < k_draws; ++i) {
                draw_values(i, matrix, value);
                gfx::set_vertex_buffer(0, vb);
                gfx::set_index_buffer(ib);
                gfx::set_transform(matrix);
                gfx::set_uniform(colour, value);
                gfx::set_state(0xF);
                gfx::submit(0, program);
            }
            // frame() runs the 1,000 queued draws, and glFinish puts the GPU's time into the
            // iteration, as on the bare side.
            gfx::frame();
            glFinish();
        }
        gfx::shutdown();
    });
}
BENCHMARK(BM_Draw1000_Layer);

GLuint compile(GLenum kind, const char* code) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &code, nullptr);
    glCompileShader(shader);
    return shader;
}

void BM_Draw1000_BareGl(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        const GLuint framebuffer = make_target();
        GLuint program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, k_draw_vs));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, k_draw_fs));
        glLinkProgram(program);
        GLuint vao = 0, buffers[2] = {};
        glGenVertexArrays(1, &vao);
        // An element buffer bound while the vertex array is bound is stored in the array, so it
        // stays in effect for every draw.
        glBindVertexArray(vao);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(k_triangle), k_triangle, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(k_triangle_indices), k_triangle_indices, GL_STATIC_DRAW);
        const GLint position = glGetAttribLocation(program, "a_position");
        const GLint model = glGetUniformLocation(program, "u_model");
        const GLint colour = glGetUniformLocation(program, "u_color");
        float matrix[16];
        float value[4];
        for (auto _ : state) {
            // Each frame binds, sizes and clears the target before drawing.
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glViewport(0, 0, k_target, k_target);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glUseProgram(program);
            for (int i = 0; i < k_draws; ++i) {
                draw_values(i, matrix, value);
                // The buffer, pointer and enable are set again for every draw, matching the
                // per-draw state the layer is asked to set.
                glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
                glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 12, nullptr);
                glEnableVertexAttribArray(GLuint(position));
                glUniformMatrix4fv(model, 1, GL_FALSE, matrix);
                glUniform4fv(colour, 1, value);
                glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
            }
            // glFinish puts the GPU's work for all 1,000 draws into this iteration.
            glFinish();
        }
        glDeleteProgram(program);
        glDeleteBuffers(2, buffers);
        glDeleteVertexArrays(1, &vao);
    });
}
BENCHMARK(BM_Draw1000_BareGl);

}  // namespace
