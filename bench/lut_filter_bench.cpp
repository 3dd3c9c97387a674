// The colour table filter at 720x1280 with a 512x512 table of 64 levels at 0.8 intensity, against
// the bare GL twin of its frame (the same shader, uniforms, textures and sizes drawn by hand). Each
// iteration ends with the GPU work done; "ratio_to_bare" is the filter's time over the twin's.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_canvas.h"
#include "engine/image-proc/effect_filter/independent_filter/lut_filter.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kTableSide = 512;

void BM_LutFilter(benchmark::State& state) {
    ae::bench::time_new_filter_against_bare(state, kWidth, kHeight, [] { return ae::LUTFilter::create(); },
                                            [](ae::LUTFilter& filter) {
                                                std::vector<unsigned char> table(size_t{kTableSide} * kTableSide * 4);
                                                for (size_t i = 0; i < table.size(); ++i) {
                                                    table[i] = static_cast<unsigned char>(i * 7 / 5);
                                                }
                                                filter.set_texture_width(kTableSide);
                                                filter.set_texture_height(kTableSide);
                                                filter.upload_global_lut_pixels(table.data(), table.size());
                                                filter.set_global_intensity(0.8f);
                                            });
}
BENCHMARK(BM_LutFilter)->Unit(benchmark::kMillisecond);

}  // namespace
