// A texture fetched from a warm pool against a fresh GL texture of the same size, both made usable
// (named and with storage) and given back each round. Runs on the render worker.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "bench_gl.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/gl_objects/texture_object.h"

namespace {

constexpr int k_width = 720;
constexpr int k_height = 1280;

void BM_PooledTextureFromWarmPool(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context* context) {
        ae::TextureObject::Attributes attributes = ae::TextureObject::_s_default_texture_attributes;
        ae::TexturePool* pool = context->get_texture_pool();
        ae::TextureObject* warm = pool->fetch_object(k_width, k_height, &attributes);
        warm->get_texture();
        warm->release(true);
        for (auto _ : state) {
            ae::TextureObject* texture = pool->fetch_object(k_width, k_height, &attributes);
            benchmark::DoNotOptimize(texture->get_texture());
            texture->release(true);
        }
    });
}
BENCHMARK(BM_PooledTextureFromWarmPool);

void BM_FreshGlTexture(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        for (auto _ : state) {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, k_width, k_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            benchmark::DoNotOptimize(texture);
            glDeleteTextures(1, &texture);
        }
        glFinish();
    });
}
BENCHMARK(BM_FreshGlTexture);

}  // namespace
