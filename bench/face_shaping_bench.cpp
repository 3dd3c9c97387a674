// The face shaping filter at 720x1280 reshaping one face (its 150 points on an oval, two sliders
// up), against the bare GL twin of its frame (the same shaders, uniforms, grid, textures and sizes
// drawn by hand). Each iteration ends with the GPU work done; "ratio_to_bare" is the filter's time
// over the twin's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_canvas.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_filter.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kPoints = 150;

// The face's points in frame fractions, on an oval around the middle of the frame.
std::vector<float> oval_face() {
    std::vector<float> points;
    for (int i = 0; i < kPoints; ++i) {
        const double angle = 2.0 * 3.14159265358979 * i / kPoints;
        points.push_back(static_cast<float>(0.5 + 0.25 * std::cos(angle)));
        points.push_back(static_cast<float>(0.5 + 0.18 * std::sin(angle)));
    }
    return points;
}

void BM_FaceShapingOneFace(benchmark::State& state) {
    ae::bench::time_new_filter_against_bare(state, kWidth, kHeight, [] { return ae::FaceShapingFilter::create(); },
                                            [](ae::FaceShapingFilter& filter) {
                                                const std::vector<float> face = oval_face();
                                                filter.set_face_count(1);
                                                filter.set_landmarks(face.data(), face.size());
                                                filter.set_shaping_value(3, 0.8f);
                                                filter.set_shaping_value(4, 0.6f);
                                            });
}
BENCHMARK(BM_FaceShapingOneFace)->Unit(benchmark::kMillisecond);

}  // namespace
