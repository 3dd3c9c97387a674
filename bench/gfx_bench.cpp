// The render-device layer against bare GL on the render worker, in pairs whose time ratio is the
// layer's cost: a 256×256 RGBA8 texture made from memory and destroyed again, and a 64 KiB
// dynamic vertex buffer update. The layer's side includes the frame that runs the queued work.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/context/context.h"
#include "engine/rendering/gfx/gfx.h"

namespace {

constexpr int k_size = 256;
constexpr uint32_t k_update_bytes = 64 * 1024;

// Runs `body` on the render worker of a freshly set-up render context, then shuts it down.
template <typename Body>
void on_render_worker(benchmark::State& state, Body body) {
    ae::Context* context = ae::Context::get_instance();
    if (!context->setup(nullptr)) {
        state.SkipWithError("no render context");
        return;
    }
    context->run_sync([&] { body(); });
    context->purge();
    ae::Context::release_instance();
}

const std::vector<uint8_t>& texels() {
    static const std::vector<uint8_t> data(k_size * k_size * 4, 0x7F);
    return data;
}

void BM_TextureCreate256_Layer(benchmark::State& state) {
    on_render_worker(state, [&] {
        gfx::init();
        for (auto _ : state) {
            gfx::TextureHandle texture = gfx::create_texture_2d(
                k_size, k_size, false, 1, gfx::TextureFormat::RGBA8, 0x140,
                gfx::copy(texels().data(), uint32_t(texels().size())));
            gfx::frame();
            gfx::destroy(texture);
            gfx::frame();
        }
        glFinish();
        gfx::shutdown();
    });
}
BENCHMARK(BM_TextureCreate256_Layer);

void BM_TextureCreate256_BareGl(benchmark::State& state) {
    on_render_worker(state, [&] {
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
            glDeleteTextures(1, &texture);
        }
        glFinish();
    });
}
BENCHMARK(BM_TextureCreate256_BareGl);

void BM_DynamicUpdate64K_Layer(benchmark::State& state) {
    on_render_worker(state, [&] {
        gfx::init();
        std::vector<uint8_t> bytes(k_update_bytes, 1);
        gfx::VertexLayout layout;
        layout.begin().add(gfx::Attrib::Position, 4, gfx::AttribType::Float).end();
        gfx::DynamicVertexBufferHandle buffer =
            gfx::create_dynamic_vertex_buffer(gfx::copy(bytes.data(), k_update_bytes), layout);
        gfx::frame();
        for (auto _ : state) {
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
    on_render_worker(state, [&] {
        std::vector<uint8_t> bytes(k_update_bytes, 1);
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, k_update_bytes, bytes.data(), GL_DYNAMIC_DRAW);
        for (auto _ : state) {
            std::vector<uint8_t> copy = bytes;  // the layer copies the caller's bytes too
            glBufferSubData(GL_ARRAY_BUFFER, 0, k_update_bytes, copy.data());
        }
        glFinish();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
    });
}
BENCHMARK(BM_DynamicUpdate64K_BareGl);

}  // namespace
