// A script's ribbon through 100 points at accuracy 10, CPU half only (path, sampling, normals,
// strip layout), against the bare baseline: a plain loop evaluating the same cubic segments at the
// same parameters, with the control points worked out beforehand. The ratio is what placing the
// controls, the bend tests, the frames and the vertex records cost over the curve arithmetic.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/warpper/bezier_path.h"
#include "engine/warpper/bezier_strip.h"
#include "interleaved_ratio.h"

namespace {

constexpr int k_points = 100;
constexpr float k_accuracy = 10.0f;

std::vector<ae::ARVec3> winding_points() {
    std::vector<ae::ARVec3> points;
    for (int i = 0; i < k_points; ++i) {
        const float f = float(i);
        points.emplace_back(3.0f * std::sin(f * 0.4f), 0.5f * std::sin(f * 0.1f), 2.0f * f);
    }
    return points;
}

void BM_BezierStripCpu(benchmark::State& state) {
    const std::vector<ae::ARVec3> points = winding_points();
    ae::BezierMeshOptions options;
    options.accuracy = k_accuracy;

    // The bare twin's input: every segment's four points and its division count.
    const ae::BezierPath reference(points, false);
    struct Segment {
        std::array<ae::ARVec3, 4> p;
        int divisions;
    };
    std::vector<Segment> segments;
    for (int i = 0; i < reference.segment_count(); ++i) {
        const auto p = reference.segment_points(i);
        const float length = ae::estimate_bezier_length(p[0], p[1], p[2], p[3]);
        segments.push_back({p, int(std::ceil(length * k_accuracy))});
    }

    ae::BezierStrip strip;
    size_t vertices = 0;
    ae::bench::time_interleaved_against_bare(
        state,
        [&] {
            ae::BezierPath path(points, false);
            ae::lay_bezier_strip(path, options, strip);
            vertices = strip.vertices.size();
            benchmark::DoNotOptimize(strip.vertices.data());
        },
        [&] {
            ae::ARVec3 sum;
            for (const Segment& s : segments) {
                const float increment = 1.0f / float(s.divisions);
                for (int k = 1; k <= s.divisions; ++k) {
                    sum = sum + ae::cubic_bezier_point(s.p[0], s.p[1], s.p[2], s.p[3], float(k) * increment);
                }
            }
            benchmark::DoNotOptimize(sum);
        });
    state.counters["strip_vertices"] = double(vertices);
}
BENCHMARK(BM_BezierStripCpu)->Unit(benchmark::kMicrosecond);

}  // namespace
