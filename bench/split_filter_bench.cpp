// The split filter at 720x1280 in a four-tile layout, against the bare GL twin of its frame (the
// same shaders, uniforms, textures and sizes drawn by hand). Each iteration ends with the GPU work
// done; "ratio_to_bare" is the filter's time over the twin's.
#include <benchmark/benchmark.h>

#include "bench_canvas.h"
#include "engine/image-proc/filter_mgr/split_filter.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kFourTiles = 2;

void BM_SplitFilter(benchmark::State& state) {
    ae::bench::time_new_filter_against_bare(state, kWidth, kHeight, [] { return ae::SplitFilter::create(); },
                                            [](ae::SplitFilter& filter) {
                                                filter.set_split_type(kFourTiles);
                                                filter.set_intensity(1.0f);
                                            });
}
BENCHMARK(BM_SplitFilter)->Unit(benchmark::kMillisecond);

}  // namespace
