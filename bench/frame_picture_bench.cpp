// Image-sequence frames shown through the frame picture component, each beside a bare baseline:
// - ".seq" frames (read from the container, LZ4-decoded, made a texture and set on the material)
//   against a bare LZ4_decompress_safe of the same frames already in memory;
// - PNG frames prefetched on the IO thread by the frame cache and taken ready on the render thread,
//   against bare decodes of the same files' bytes with gfx::image_parse.
// The ratios say what showing a frame costs over decoding it.
#include <benchmark/benchmark.h>
#include <lodepng.h>
#include <lz4.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/context/context_dispatcher.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/gfx/image.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/frame_renderer_param.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/world_host.h"

namespace {

constexpr int k_side = 256;
constexpr int k_frames = 8;
const std::string k_folder = "/tmp/ae_frame_picture_bench/";

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Frame i: a gradient shifted by i, about as compressible as an effect frame.
std::vector<uint8_t> frame_pixels(int i) {
    std::vector<uint8_t> pixels(size_t(k_side) * k_side * 4);
    for (size_t p = 0; p < pixels.size(); ++p) pixels[p] = uint8_t((p / 4 % k_side + p / (4 * k_side) + i * 9) & 0xFF);
    return pixels;
}

void write_file(const std::string& path, const std::string& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

void put_u32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}

// "fire.seq" of k_frames LZ4 frames; gives the compressed blocks.
std::vector<std::string> write_sequence() {
    std::string file(20 + 8 * k_frames, '\0');
    put_u32(file, 0, 800);
    put_u32(file, 4, 1);
    put_u32(file, 8, k_frames);
    put_u32(file, 12, k_side | k_side << 16);
    put_u32(file, 16, k_side * 4);
    std::vector<std::string> blocks;
    for (int i = 0; i < k_frames; ++i) {
        const std::vector<uint8_t> pixels = frame_pixels(i);
        std::string block(size_t(LZ4_compressBound(int(pixels.size()))), '\0');
        block.resize(size_t(LZ4_compress_default(reinterpret_cast<const char*>(pixels.data()), block.data(),
                                                 int(pixels.size()), int(block.size()))));
        put_u32(file, 20 + 8 * size_t(i), uint32_t(file.size()));
        put_u32(file, 24 + 8 * size_t(i), uint32_t(block.size()));
        file += block;
        blocks.push_back(block);
    }
    write_file(k_folder + "fire.seq", file);
    return blocks;
}

// fire0.png ... ; gives the files' bytes.
std::vector<std::string> write_pngs() {
    std::vector<std::string> files;
    for (int i = 0; i < k_frames; ++i) {
        std::vector<uint8_t> png;
        lodepng::encode(png, frame_pixels(i), k_side, k_side);
        files.emplace_back(png.begin(), png.end());
        write_file(k_folder + "fire" + std::to_string(i) + ".png", files.back());
    }
    return files;
}

// An entity with a mesh material and a frame picture playing `path` one frame per call, for ever,
// in an engine whose resource system the frames go to; made and dropped on the render thread.
struct Player {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    std::unique_ptr<ae::NyxaEngine> engine;
    std::unique_ptr<ae::Entity> entity;
    ae::FramePictureComponent* picture = nullptr;

    void start(const std::string& path, int pre_load) {
        ae::set_world_host(&host);
        // The engine links the resource system into its chain and takes it down with it.
        engine = std::make_unique<ae::NyxaEngine>(64, 64, nullptr, nullptr, 0);
        ae::ResourceManager::get_instance()->set_base_path(k_folder);
        entity = std::make_unique<ae::Entity>("fire");
        auto* mesh = static_cast<ae::MeshRenderComponent*>(entity->add_component(ae::COMPONENT_MESH_RENDER));
        mesh->material = std::make_shared<ae::NyxaMaterial>();
        picture = static_cast<ae::FramePictureComponent*>(entity->add_component(ae::COMPONENT_FRAME_PICTURE));
        ae::FrameRendererParam params;
        params.set("start_number", 0);
        params.set("end_number", k_frames - 1);
        params.set("frame_interval", 0);
        params.set("pre_load", pre_load);
        picture->configure(&params, path);
    }
    void stop() {
        entity.reset();
        engine.reset();
        ae::set_world_host(previous);
    }
};

void BM_SeqFramesShown(benchmark::State& state) {
    std::filesystem::create_directories(k_folder);
    const std::vector<std::string> blocks = write_sequence();
    double shown_seconds = 0;
    Player player;
    ae::ContextDispatcher* dispatcher = ae::ContextDispatcher::get_instance();
    dispatcher->run_sync([&] { player.start("fire.seq", 0); }, ae::CONTEXT_RENDER);
    dispatcher->run_sync(
        [&] {
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state) {
                player.picture->advance(0.0f);
                gfx::frame();
            }
            shown_seconds = seconds_since(start);
            player.stop();
        },
        ae::CONTEXT_RENDER);

    std::vector<char> pixels(size_t(k_side) * k_side * 4);
    const auto start = std::chrono::steady_clock::now();
    for (long long n = 0; n < static_cast<long long>(state.iterations()); ++n) {
        const std::string& block = blocks[size_t(n % k_frames)];
        benchmark::DoNotOptimize(
            LZ4_decompress_safe(block.data(), pixels.data(), int(block.size()), int(pixels.size())));
    }
    const double bare_seconds = seconds_since(start);
    state.counters["frames_per_second"] = shown_seconds > 0 ? double(state.iterations()) / shown_seconds : 0;
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? shown_seconds / bare_seconds : 0;
}
BENCHMARK(BM_SeqFramesShown)->Unit(benchmark::kMicrosecond);

void BM_PngFramesThroughTheCache(benchmark::State& state) {
    std::filesystem::create_directories(k_folder);
    const std::vector<std::string> files = write_pngs();
    double shown_seconds = 0;
    Player player;
    ae::ContextDispatcher* dispatcher = ae::ContextDispatcher::get_instance();
    dispatcher->run_sync([&] { player.start("fire.png", 1); }, ae::CONTEXT_RENDER);
    ae::ContextDispatcher::flush_instance();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        dispatcher->run_sync(
            [&] {
                player.picture->advance(0.0f);
                gfx::frame();
            },
            ae::CONTEXT_RENDER);
        // The next frame's decode runs while the app would draw this one.
        ae::ContextDispatcher::flush_instance();
    }
    shown_seconds = seconds_since(start);
    state.counters["hits"] = ae::FrameCache::stats().hits;
    state.counters["misses"] = ae::FrameCache::stats().misses;
    dispatcher->run_sync([&] { player.stop(); }, ae::CONTEXT_RENDER);

    gfx::DefaultAllocator allocator;
    const auto bare_start = std::chrono::steady_clock::now();
    for (long long n = 0; n < static_cast<long long>(state.iterations()); ++n) {
        const std::string& file = files[size_t(n % k_frames)];
        gfx::ImageContainer* image = gfx::image_parse(&allocator, file.data(), uint32_t(file.size()));
        if (!image) {
            state.SkipWithError("a frame does not decode");
            break;
        }
        benchmark::DoNotOptimize(image->data);
        gfx::image_free(image);
    }
    const double bare_seconds = seconds_since(bare_start);
    state.counters["frames_per_second"] = shown_seconds > 0 ? double(state.iterations()) / shown_seconds : 0;
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? shown_seconds / bare_seconds : 0;
}
BENCHMARK(BM_PngFramesThroughTheCache)->Unit(benchmark::kMicrosecond);

}  // namespace
