// Filter properties and the engine stage against plainer forms of the same work:
// - a float write by filter id, which hands the write to the render context and looks the filter
//   up there under the pipeline lock, beside a bare write into the filter's property helper: the
//   ratio is what the thread hand-over and the lookup cost;
// - one 720x1280 frame through the engine stage with an empty application step, beside the same
//   frame through a plain copy stage: the ratio is what the stage's own framebuffer, its clear
//   and the engine-texture draw cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_textures.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/image-proc/filter_mgr/engine_filter.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

void release_all() {
    ae::FilterManager::release_instance();
    ae::EffectFilterRegisterHelper::destroy_instance();
    ae::Context::get_instance()->purge();
    ae::ContextDispatcher::release_instance();  // it keeps the render context's address
    ae::Context::release_instance();
}

void BM_UpdateFloatByIdAgainstSetProperty(benchmark::State& state) {
    ae::Context::get_instance()->setup(nullptr);
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    const std::string id = manager->create_filter("Tex2DFilter", "target", false);
    manager->register_property_float(id, "value", 0, "");
    ae::PropertyHelper* helper = manager->get_filter_by_id(id)->get_property_helper();

    float value = 0;
    const auto by_id_start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(manager->update_property_float(id, "value", value += 1));
    const double by_id_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - by_id_start).count();

    const auto bare_start = std::chrono::steady_clock::now();
    for (long long i = 0; i < static_cast<long long>(state.iterations()); ++i) {
        benchmark::DoNotOptimize(helper->set_property("value", value += 1));
    }
    const double bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();
    state.counters["time_ratio_to_set_property"] = by_id_seconds / bare_seconds;
    release_all();
}
BENCHMARK(BM_UpdateFloatByIdAgainstSetProperty);

// A fresh manager showing `input` through `stage` into `output`; the stage's id.
std::string pipeline(ae::TextureObject* input, ae::TextureObject* output, const std::string& type) {
    ae::FilterManager* manager = ae::bench::fresh_texture_pipeline(input, output, kWidth, kHeight);
    const std::string id = manager->create_filter(type, "stage", true);
    manager->connect_filter_to_camera(id);
    manager->connect_filter_to_output(id);
    manager->update_property_int(id, "is_enable", 1);
    return id;
}

void BM_EngineStageAgainstCopy(benchmark::State& state) {
    ae::Context* context = ae::Context::get_instance();
    context->setup(nullptr);
    ae::EffectFilterRegisterHelper::get_instance();
    const ae::EngineFrameSteps previous = ae::install_engine_frame_steps({[] {}, [] {}});
    ae::TextureObject* input = nullptr;
    ae::TextureObject* output = nullptr;
    context->run_sync([&] {
        input = ae::bench::make_grey_texture(kWidth, kHeight);
        output = ae::bench::make_grey_texture(kWidth, kHeight);
    });

    pipeline(input, output, "EngineFilter");
    long long frames = 0;
    const double stage_seconds =
        ae::bench::time_pipeline_frames(state, ae::FilterManager::get_instance(), frames);
    pipeline(input, output, "Tex2DFilter");
    const double copy_seconds = ae::bench::time_pipeline_frames(ae::FilterManager::get_instance(), frames);
    state.counters["stage_fps"] = static_cast<double>(frames) / stage_seconds;
    state.counters["copy_fps"] = static_cast<double>(frames) / copy_seconds;
    state.counters["time_ratio_to_copy"] = stage_seconds / copy_seconds;

    ae::install_engine_frame_steps(previous);
    ae::FilterManager::release_instance();
    context->run_sync([&] {
        input->release(true);
        output->release(true);
    });
    release_all();
}
BENCHMARK(BM_EngineStageAgainstCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
