// The tuning filter at 720x1280 with haze on (grey, dark-channel, erode and guided stages at a
// quarter of the width and height, the blur at a quarter of that, the merge and colour stages at
// full size) and with haze off (the colour stage alone), each against the bare GL twin of its frame
// (the same shaders, uniforms, textures and sizes drawn by hand). Each iteration ends with the GPU
// work done; the filter's time is reported as a ratio to the twin's, each engine frame followed by
// one of the twin. "draw<k>_ms" is the twin's time for each stage, in the order above (with haze:
// grey, dark channel, erode, guided, blur across, blur down, merge, colour).
#include <benchmark/benchmark.h>

#include "bench_canvas.h"
#include "bench_textures.h"
#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_filter.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

void run_tune_color_frame(benchmark::State& state, float haze_atom) {
    ae::AREngineConfigs::get_instance()->set_config_int(ae::CFG_FILTER_SKIN_TYPE, 2);
    ae::bench::time_new_filter_against_bare(
        state, kWidth, kHeight, [] { return ae::TuneColorFilter::create(); },
        [haze_atom](ae::TuneColorFilter& filter) {
            ae::PropertyHelper* helper = filter.get_property_helper();
            helper->set_property("haze_atom", haze_atom);
            helper->set_property("intensity_saturation", 1.2f);
            helper->set_property("intensity_contrast", 1.1f);
        },
        true);
}

void BM_TuneColorWithHaze(benchmark::State& state) { run_tune_color_frame(state, 0.8f); }
BENCHMARK(BM_TuneColorWithHaze)->Unit(benchmark::kMillisecond);

void BM_TuneColorWithoutHaze(benchmark::State& state) { run_tune_color_frame(state, 0.0f); }
BENCHMARK(BM_TuneColorWithoutHaze)->Unit(benchmark::kMillisecond);

}  // namespace
