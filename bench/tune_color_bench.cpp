// The tuning filter with haze on at 720x1280 against as many bare copy passes at the sizes its
// stages draw at: the grey, dark-channel, erode and guided stages at a quarter of the width and
// height, the two blur passes at a quarter of that, the merge and colour stages at full size.
// Each iteration ends with the GPU work done; the filter's time is reported as a ratio to the bare
// passes measured right after it.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_canvas.h"
#include "bench_textures.h"
#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_filter.h"

namespace {

using ae::bench::render_context;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
// The divisor of the width and height each stage draws at, in order.
const std::vector<int> kStageDivisors = {4, 4, 4, 4, 16, 16, 1, 1};

void BM_TuneColorWithHaze(benchmark::State& state) {
    ae::AREngineConfigs::get_instance()->set_config_int(ae::CFG_FILTER_SKIN_TYPE, 2);
    render_context()->run_sync([&] {
        ae::TuneColorFilter* filter = ae::TuneColorFilter::create();
        if (!filter) {
            state.SkipWithError("the tuning filter could not be built");
            return;
        }
        ae::PropertyHelper* helper = filter->get_property_helper();
        helper->set_property("haze_atom", 0.8f);
        helper->set_property("intensity_saturation", 1.2f);
        helper->set_property("intensity_contrast", 1.1f);
        ae::bench::time_filter_against_bare(state, filter, kWidth, kHeight, kStageDivisors);
    });
}
BENCHMARK(BM_TuneColorWithHaze)->Unit(benchmark::kMillisecond);

void BM_BareTuneColorPasses(benchmark::State& state) {
    render_context()->run_sync([&] {
        ae::bench::BareCopyPasses bare(kWidth, kHeight, kStageDivisors);
        for (auto _ : state) bare.run();
    });
}
BENCHMARK(BM_BareTuneColorPasses)->Unit(benchmark::kMillisecond);

}  // namespace
