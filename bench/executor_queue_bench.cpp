// Actions on many entities: one frame's queue update of 10,000 entities each moving by one endless
// translate, against the bare baseline of the same step (elapsed time, progress, position) on
// 10,000 positions in a plain array; the ratio is what the queue passes, the executor and motion
// dispatch and the tree walk cost over the arithmetic. A second benchmark prices 1,000 actions of
// one type started on one entity, each weighed against all the older ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/animation/action_priority_config.h"
#include "engine/animation/base_executor.h"
#include "engine/animation/rigid_animation_executor.h"
#include "engine/animation/rigid_animation_param.h"
#include "engine/animation/translate_motion.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/transform_component.h"

namespace {

constexpr int kEntities = 10000;
constexpr int kFrameMs = 16;
constexpr int64_t kDuration = 1000;

uint32_t start_translate(const std::string& node, uint32_t id, int32_t forward) {
    auto motion = std::make_unique<ae::TranslateMotion>(glm::vec3(0), glm::vec3(1, 2, 3), nullptr);
    ae::MotionParam& p = motion->get_motion_param();
    p.duration = kDuration;
    p.repeat_count = -1;
    p.action_info = {ae::k_action_translate, forward, ae::k_can_be_canceled, 0, node, 0};
    auto param = std::make_unique<ae::RigidAnimationParam>(std::move(motion));
    param->id = id;
    return ae::launch_executor(std::make_unique<ae::RigidAnimationExecutor>(), std::move(param));
}

ae::Entity* add_entity(ae::Scene& scene, const std::string& name) {
    auto* entity = new ae::Entity(name);
    entity->add_component(ae::COMPONENT_TRANSFORM);
    scene.add_entity(entity);
    return entity;
}

void BM_TranslateFrame(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    double queue_seconds = 0;
    {
        ae::Scene scene;
        host.set_current_scene(&scene);
        std::vector<ae::Entity*> entities;
        for (int i = 0; i < kEntities; ++i) entities.push_back(add_entity(scene, "e" + std::to_string(i)));
        for (int i = 0; i < kEntities; ++i) start_translate(entities[size_t(i)]->get_name(), uint32_t(i + 1), 0);
        ae::Entity* root = scene.get_root_entity();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) root->update_executors(1.0f / kFrameMs);
        queue_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(entities.back()->get_transform()->position);
        host.set_current_scene(nullptr);
    }
    ae::set_world_host(previous);
    ae::TimerManager::get_instance()->update();

    std::vector<glm::vec3> positions(kEntities, glm::vec3(0));
    std::vector<int64_t> elapsed(kEntities, 0);
    const glm::vec3 target(1, 2, 3);
    const auto bare_start = std::chrono::steady_clock::now();
    for (long long n = 0; n < static_cast<long long>(state.iterations()); ++n) {
        for (int i = 0; i < kEntities; ++i) {
            elapsed[size_t(i)] += kFrameMs;
            if (elapsed[size_t(i)] > kDuration) elapsed[size_t(i)] = 0;
            positions[size_t(i)] = target * (float(elapsed[size_t(i)]) / float(kDuration));
        }
        benchmark::ClobberMemory();
    }
    const double bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();
    benchmark::DoNotOptimize(positions.back());
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? queue_seconds / bare_seconds : 0;
}
BENCHMARK(BM_TranslateFrame)->Unit(benchmark::kMillisecond);

// Every new action waits behind the running one, so each insert walks all older ones.
void BM_SameTypeInserts(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    for (auto _ : state) {
        ae::Scene scene;
        host.set_current_scene(&scene);
        add_entity(scene, "target");
        for (uint32_t id = 1; id <= 1000; ++id) benchmark::DoNotOptimize(start_translate("target", id, ae::k_wait_forward));
        state.PauseTiming();
        host.set_current_scene(nullptr);
        state.ResumeTiming();
    }
    ae::set_world_host(previous);
    ae::TimerManager::get_instance()->update();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SameTypeInserts)->Unit(benchmark::kMillisecond);

}  // namespace
