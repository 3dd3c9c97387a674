// A tap's hit test over 1,000 touchable boxes under the scene root: the screen ray through the
// default camera and the ray walk with its filter and world bounds, against the bare baseline:
// the same slab test over the same boxes kept in a plain array. The ratio is what the tree walk,
// the filter and the bounds computed from each entity's meshes cost over the slab tests themselves.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <vector>

#include "engine/input/ray_caster.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/world_host.h"
#include "support/box_mesh.h"

namespace {

constexpr int kSide = 10;
constexpr float kSpacing = 120.0f;
const glm::vec3 kHalfExtents(40.0f);
// The screen centre, whose ray runs down the grid's column on the z axis.
const glm::vec2 kTap(360.0f, 640.0f);

glm::vec3 position_of(int i) {
    const glm::vec3 cell(static_cast<float>(i % kSide), static_cast<float>(i / kSide % kSide), static_cast<float>(i / (kSide * kSide)));
    return (cell - glm::vec3(kSide / 2)) * kSpacing;
}

void BM_HitTest(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    double world_seconds = 0;
    double bare_seconds = 0;
    size_t world_hits = 0;
    ae::Ray ray;
    {
        ae::Scene scene;
        scene.create_default_camera();
        for (int i = 0; i < kSide * kSide * kSide; ++i) {
            auto* entity = new ae::Entity("box");
            entity->set_touchable(true);
            entity->set_world_matrix(glm::translate(glm::mat4(1.0f), position_of(i)));
            ae::test::give_box_mesh(*entity, -kHalfExtents, kHalfExtents);
            scene.add_entity(entity);
        }
        ae::RayCaster caster(&scene);
        const auto world_start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            ray = caster.ray_from_screen(kTap);
            ae::HitResult result;
            caster.hit_test(ray, &result);
            world_hits = result.entries.size();
            benchmark::DoNotOptimize(result.entries.data());
        }
        world_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - world_start).count();
    }
    ae::set_world_host(previous);

    std::vector<glm::vec3> centers;
    for (int i = 0; i < kSide * kSide * kSide; ++i) centers.push_back(position_of(i));
    std::vector<float> hits;
    hits.reserve(centers.size());
    const auto bare_start = std::chrono::steady_clock::now();
    for (long long n = 0; n < static_cast<long long>(state.iterations()); ++n) {
        hits.clear();
        for (const glm::vec3& center : centers) {
            const float t = ray.intersects_bounds(center, kHalfExtents);
            if (t >= 0.0f) hits.push_back(t);
        }
        benchmark::DoNotOptimize(hits.data());
    }
    bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();

    if (hits.size() != world_hits) state.SkipWithError("the walk and the bare loop disagree on the hits");
    state.counters["hits"] = static_cast<double>(world_hits);
    state.counters["taps_per_s"] = static_cast<double>(state.iterations()) / world_seconds;
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? world_seconds / bare_seconds : 0;
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
