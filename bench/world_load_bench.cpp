// Loading a world of 1,000 entities (each with a transform) from JSON, against the bare baseline:
// the library's JSON codec decoding the same text into a world record and nothing more. The ratio
// is what building the entities and their components costs on top of the decoding.
#include <benchmark/benchmark.h>
#include <capnp/compat/json.h>
#include <capnp/message.h>

#include <chrono>
#include <string>

#include "engine/base/utils/data_buffer.h"
#include "engine/system/world/ar_world.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/schema/arworld_data.cpb.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_scene.h"

namespace {

constexpr int kEntities = 1000;

// The world's own JSON save of a scene of kEntities named, placed entities.
void make_world_text(ae::DataBuffer& text) {
    ae::ARWorld world;
    world.set_name("bench");
    ae::WorldScene* scene = world.add_scene("scene");
    for (int i = 0; i < kEntities; ++i) {
        ae::Entity* entity = scene->create_entity("entity_" + std::to_string(i));
        auto* transform = static_cast<ae::TransformComponent*>(entity->add_component(ae::COMPONENT_TRANSFORM));
        const float f = static_cast<float>(i);
        transform->position = glm::vec3(f, f * 0.5f, -f);
    }
    world.save(text, true);
}

void BM_WorldJsonLoad(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    ae::DataBuffer text;
    make_world_text(text);

    const auto world_start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ae::ARWorld world;
        if (!world.load(text, true)) state.SkipWithError("the world did not load");
        benchmark::DoNotOptimize(world.get_current_scene());
    }
    const double world_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - world_start).count();
    ae::set_world_host(previous);

    const kj::ArrayPtr<const char> json(reinterpret_cast<const char*>(text.data()), text.size());
    const capnp::JsonCodec codec;
    const auto bare_start = std::chrono::steady_clock::now();
    for (long long n = 0; n < static_cast<long long>(state.iterations()); ++n) {
        capnp::MallocMessageBuilder message;
        codec.decode(json, message.initRoot<ae::cproto::ARWorldData>());
        benchmark::DoNotOptimize(message.getRoot<ae::cproto::ARWorldData>().getScenes().size());
    }
    const double bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();

    state.counters["world_loads_per_s"] = static_cast<double>(state.iterations()) / world_seconds;
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? world_seconds / bare_seconds : 0;
}
BENCHMARK(BM_WorldJsonLoad)->Unit(benchmark::kMillisecond);

}  // namespace
