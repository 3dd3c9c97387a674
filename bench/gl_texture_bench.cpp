// The direct-GL image texture's load of a 2048x2048 PNG (decode, size checks, strip upload of
// 1 MiB pieces, name and parameters) against a bare stb decode and one glTexImage2D of the whole
// image, as "ratio_to_bare" (goal: 1.3 or less; the strips and the kept file bytes are the
// difference).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <lodepng.h>
#include <stb_image.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_gl.h"
#include "engine/base/assets/asset.h"
#include "engine/rendering/direct-gl/texture.h"

namespace {

constexpr unsigned k_size = 2048;

std::vector<uint8_t> encoded_image() {
    std::vector<uint8_t> rgba(size_t{k_size} * k_size * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 13) ^ (i >> 11));
    std::vector<uint8_t> file;
    lodepng::encode(file, rgba, k_size, k_size);
    return file;
}

void bare_load(const std::vector<uint8_t>& file) {
    int width = 0, height = 0, components = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &components, 4);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glFinish();
    glDeleteTextures(1, &name);
    stbi_image_free(pixels);
}

void BM_GlTexture_Png2048(benchmark::State& state) {
    const std::vector<uint8_t> file = encoded_image();
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        double seconds = 0;
        long long count = 0;
        for (auto _ : state) {
            const auto started = std::chrono::steady_clock::now();
            auto asset = std::make_shared<ae::Asset>("bench.png", 0);
            asset->set_data(file.data(), int(file.size()));
            ae::Texture texture(asset, ae::TEXTURE_IMAGE, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
            glFinish();
            seconds += ae::bench::seconds_since(started);
            ++count;
        }
        ae::bench::report_ratio_to_bare(state, seconds, count, [&] { bare_load(file); });
    });
}
BENCHMARK(BM_GlTexture_Png2048)->Unit(benchmark::kMillisecond);

}  // namespace
