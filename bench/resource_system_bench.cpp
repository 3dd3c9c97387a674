// The resource system's costs, each beside a bare baseline on the render worker:
// - reading the built-in shader database (the whole-file check, the hashed tables, the uniforms
//   made on the device) against a bare walk of its records that copies the shaders and names out
//   unchecked (goal: 6.0 or less; about 5 in an optimised build, most of it the device's uniform
//   bookkeeping and the tables' allocations);
// - find_texture under the tables' lock against a bare hash-map lookup that hands out the same
//   counted reference (goal: 2.0 or less; about 1.6, the uncontended lock being the difference).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_gl.h"
#include "engine/rendering/resource-manager/builtin_shader_data.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace {

constexpr int k_textures = 256;

uint32_t read_u32(const uint8_t*& at) {
    const uint32_t value = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    at += 4;
    return value;
}

std::string read_name(const uint8_t*& at, uint32_t length) {
    std::string name(reinterpret_cast<const char*>(at), length);
    at += length;
    return name;
}

void BM_ReadBuiltin_Database(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        gfx::init();
        for (auto _ : state) {
            auto database = std::make_unique<ae::ShaderDatabase>();
            benchmark::DoNotOptimize(database->read_builtin());
            state.PauseTiming();
            database.reset();
            gfx::frame();
            state.ResumeTiming();
        }
        gfx::shutdown();
    });
}
BENCHMARK(BM_ReadBuiltin_Database);

void BM_ReadBuiltin_BareWalk(benchmark::State& state) {
    const ae::BuiltinShaderData data = ae::builtin_shader_data();
    for (auto _ : state) {
        const uint8_t* at = data.data + 4;
        const uint32_t shaders = read_u32(at), programs = read_u32(at), uniforms = read_u32(at), samplers = read_u32(at);
        std::vector<std::unique_ptr<uint8_t[]>> blocks;
        std::vector<std::string> names;
        for (uint32_t i = 0; i < shaders; ++i) {
            const uint32_t size = read_u32(at);
            blocks.emplace_back(new uint8_t[size]);
            std::copy(at, at + size, blocks.back().get());
            at += size;
        }
        for (uint32_t i = 0; i < programs; ++i) {
            const uint32_t length = read_u32(at);
            read_u32(at);
            const uint32_t groups = read_u32(at);
            names.push_back(read_name(at, length));
            for (uint32_t g = 0; g < groups; ++g) {
                const uint32_t group_length = read_u32(at);
                const uint32_t defines = read_u32(at);
                names.push_back(read_name(at, group_length));
                for (uint32_t d = 0; d < defines; ++d) names.push_back(read_name(at, read_u32(at)));
            }
        }
        for (uint32_t i = 0; i < uniforms; ++i) {
            const uint32_t length = read_u32(at);
            at += 8;
            names.push_back(read_name(at, length));
        }
        for (uint32_t i = 0; i < samplers; ++i) {
            const uint32_t length = read_u32(at);
            at += 4;
            names.push_back(read_name(at, length));
        }
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_ReadBuiltin_BareWalk);

std::vector<ae::HashedName> texture_keys() {
    std::vector<ae::HashedName> keys;
    for (int i = 0; i < k_textures; ++i) keys.emplace_back(("texture_" + std::to_string(i)).c_str());
    return keys;
}

void BM_FindTexture_Locked(benchmark::State& state) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        gfx::init();
        auto* resources = new ae::NyxaResourceSystem();  // the chain owns it
        const std::vector<ae::HashedName> keys = texture_keys();
        const uint8_t texel[4] = {1, 2, 3, 4};
        for (const ae::HashedName& key : keys) resources->create_texture_from_pixels({key.text.c_str()}, key, texel, 1, 1, 0);
        size_t i = 0;
        for (auto _ : state) {
            ae::GpuTextureRef found = resources->find_texture(keys[i++ % keys.size()]);
            benchmark::DoNotOptimize(found.get());
        }
        ae::SystemNode::head().reset();
        gfx::frame();
        gfx::shutdown();
    });
}
BENCHMARK(BM_FindTexture_Locked);

void BM_FindTexture_BareMap(benchmark::State& state) {
    const std::vector<ae::HashedName> keys = texture_keys();
    std::unordered_map<uint32_t, std::shared_ptr<int>> table;
    for (const ae::HashedName& key : keys) table[key.hash] = std::make_shared<int>(1);
    size_t i = 0;
    for (auto _ : state) {
        const auto it = table.find(keys[i++ % keys.size()].hash);
        std::shared_ptr<int> found = it == table.end() ? nullptr : it->second;
        benchmark::DoNotOptimize(found.get());
    }
}
BENCHMARK(BM_FindTexture_BareMap);

}  // namespace
