// One frame of the world's three passes over 10,000 transform entities under the scene root,
// against the bare baseline: the same 10,000 world matrices computed from the same values kept in
// a plain array. The ratio is what the tree walks, the per-walk copies of child lists and the
// component dispatch cost over the matrix arithmetic itself.
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include <chrono>
#include <vector>

#include "engine/base/math/ar_mat44.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_host.h"
#include "engine/system/world/world_scene.h"

namespace {

constexpr int kEntities = 10000;
constexpr float kRate = 1.0f / 33.0f;

struct Values {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

Values values_of(int i) {
    const float f = static_cast<float>(i);
    return {{f, f * 0.5f, -f}, glm::angleAxis(f * 0.001f, glm::vec3(0, 0, 1)), glm::vec3(1.0f + f * 1e-4f)};
}

void BM_WorldPasses(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    double world_seconds = 0;
    double bare_seconds = 0;
    {
        ae::Scene scene;
        for (int i = 0; i < kEntities; ++i) {
            auto* entity = new ae::Entity("e");
            auto* transform = static_cast<ae::TransformComponent*>(entity->add_component(ae::COMPONENT_TRANSFORM));
            const Values v = values_of(i);
            transform->position = v.position;
            transform->rotation = v.rotation;
            transform->scale = v.scale;
            scene.add_entity(entity);
        }
        ae::WorldScene& world = *scene.get_world_scene();
        const auto world_start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            world.pass_update(kRate);
            world.pass_render(kRate);
            world.pass_late(kRate);
        }
        world_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - world_start).count();
        benchmark::DoNotOptimize(scene.get_root_entity()->get_children().back()->get_world_matrix());
    }
    ae::set_world_host(previous);

    std::vector<Values> values;
    for (int i = 0; i < kEntities; ++i) values.push_back(values_of(i));
    std::vector<glm::mat4> world(kEntities);
    const glm::mat4 root(1.0f);
    const auto bare_start = std::chrono::steady_clock::now();
    for (long long n = 0; n < static_cast<long long>(state.iterations()); ++n) {
        // Passes A and B each compute every world matrix once.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < kEntities; ++i) {
                world[i] = root * ae::compose_trs_matrix(values[i].position, values[i].rotation, values[i].scale);
            }
            benchmark::ClobberMemory();
        }
    }
    bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();
    benchmark::DoNotOptimize(world.back());

    state.counters["world_frames_per_s"] = static_cast<double>(state.iterations()) / world_seconds;
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? world_seconds / bare_seconds : 0;
}
BENCHMARK(BM_WorldPasses)->Unit(benchmark::kMillisecond);

}  // namespace
