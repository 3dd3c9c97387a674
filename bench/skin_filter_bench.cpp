// One skin-filter frame at 720x1280 for the guided and the complex graph, each against the bare GL
// twin of its frame (the same shaders, uniforms, textures and sizes drawn by hand). Each iteration
// ends with the GPU work done; the filter's time is reported as a ratio to the twin's, measured
// right after it.
#include <benchmark/benchmark.h>

#include "bench_canvas.h"
#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/image-proc/effect_filter/independent_filter/skin/skin_filter.h"

namespace {

using ae::bench::render_context;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kComplexType = 2;

// Times the skin filter built with the configured type (negative keeps the default).
void run_skin_frame(benchmark::State& state, int skin_type) {
    ae::AREngineConfigs* configs = ae::AREngineConfigs::get_instance();
    const int kept_type = configs->get_config_int(ae::CFG_FILTER_SKIN_TYPE);
    if (skin_type >= 0) configs->set_config_int(ae::CFG_FILTER_SKIN_TYPE, skin_type);
    render_context()->run_sync([&] {
        ae::SkinFilter* filter = ae::SkinFilter::create();
        if (!filter) {
            state.SkipWithError("the skin filter could not be built");
            return;
        }
        filter->set_smooth_intensity(0.5f);
        filter->set_white_intensity(0.3f);
        filter->set_sharpness_intensity(0.3f);
        state.counters["skin_type"] = filter->get_skin_type();
        ae::bench::time_filter_against_bare(state, filter, kWidth, kHeight);
    });
    // The next benchmark builds with the configuration it found.
    configs->set_config_int(ae::CFG_FILTER_SKIN_TYPE, kept_type);
}

void BM_SkinGuidedGraph(benchmark::State& state) { run_skin_frame(state, -1); }
BENCHMARK(BM_SkinGuidedGraph)->Unit(benchmark::kMillisecond);

void BM_SkinComplexGraph(benchmark::State& state) { run_skin_frame(state, kComplexType); }
BENCHMARK(BM_SkinComplexGraph)->Unit(benchmark::kMillisecond);

}  // namespace
