// Loading the cube case's glTF model into a model entity (the file read through the case-folder
// callbacks, its accessors checked, the mesh's device buffers, material and bounds made, the
// component prepared), against the bare baseline: tinygltf's own parse of the same file with its
// default settings, which every load of it must do at the least. The two alternate, so the load
// of a shared machine falls on both alike; the device's queued buffers are made and destroyed
// between rounds, outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <tiny_gltf.h>

#include "bench_engine.h"
#include "engine/loader/gltf_model_loader.h"
#include "engine/loader/node_initial_data.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/standalone_world_host.h"

namespace {

constexpr const char* k_model = "res/model/cube.gltf";
constexpr int k_round = 64;

void BM_GltfLoadCube(benchmark::State& state) {
    ae::bench::Engine engine;
    if (!engine.ready) {
        state.SkipWithError("no engine");
        return;
    }
    ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    const std::string folder = std::string(AE_CUBE_CASE_DIR) + "/";
    ae::ResourceManager::get_instance()->set_base_path(folder);
    ae::NodeInitialData description;
    description._name = "cube";
    using Clock = std::chrono::steady_clock;
    double engine_seconds = 0;
    double bare_seconds = 0;
    int in_round = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        std::unique_ptr<ae::Entity> model(ae::load_gltf_model(k_model, description));
        if (model->get_children().empty()) state.SkipWithError("the model did not load");
        model.reset();
        engine_seconds += std::chrono::duration<double>(Clock::now() - started).count();
        if (++in_round < k_round) continue;
        state.PauseTiming();
        engine.run([] { gfx::frame(); });
        const auto bare_started = Clock::now();
        for (int i = 0; i < in_round; ++i) {
            tinygltf::TinyGLTF loader;
            tinygltf::Model parsed;
            std::string err;
            std::string warn;
            benchmark::DoNotOptimize(loader.LoadASCIIFromFile(&parsed, &err, &warn, folder + k_model));
        }
        bare_seconds += std::chrono::duration<double>(Clock::now() - bare_started).count();
        in_round = 0;
        state.ResumeTiming();
    }
    state.counters["ratio_to_bare"] = bare_seconds > 0 ? engine_seconds / bare_seconds : 0;
    engine.run([] { gfx::frame(); });
    ae::set_world_host(nullptr);
}
BENCHMARK(BM_GltfLoadCube)->Unit(benchmark::kMicrosecond)->Iterations(2048);

}  // namespace
