// Pass B over 1,000 entities each drawing one mesh, against the bare baseline: a loop appending the
// same 1,000 draws (mesh, material, colour, model matrix, box) to a list emptied every frame. The
// ratio is what the walk, the visibility and flag checks, the material's state writes, the effects
// and the world box cost over filling the queue itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/resource/mesh.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_host.h"
#include "engine/system/world/world_scene.h"

namespace {

constexpr int kEntities = 1000;
constexpr float kRate = 1.0f / 33.0f;

void BM_MeshRenderPass(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    // A mesh without vertices: the device mesh stays empty, so no device is needed.
    const auto mesh = std::make_shared<ae::Mesh>("empty");
    std::vector<ae::MeshDrawEntry> bare_entries;
    double world_seconds = 0;
    {
        ae::Scene scene;
        for (int i = 0; i < kEntities; ++i) {
            auto* entity = new ae::Entity("e");
            auto* transform = static_cast<ae::TransformComponent*>(entity->add_component(ae::COMPONENT_TRANSFORM));
            transform->position = glm::vec3(float(i), 0.0f, 0.0f);
            auto* draw = static_cast<ae::MeshRenderComponent*>(entity->add_component(ae::COMPONENT_MESH_RENDER));
            draw->set_mesh(mesh, true);
            draw->material = std::make_shared<ae::NyxaMaterial>();
            scene.add_entity(entity);
        }
        ae::WorldScene& world = *scene.get_world_scene();
        ae::RenderQueue& queue = *host.get_render_queue();
        world.pass_render(kRate);
        // The bare loop appends exactly what the components queued.
        bare_entries = queue.get_mesh_draws();
        const auto world_start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            queue.clear();
            world.pass_render(kRate);
            benchmark::DoNotOptimize(queue.get_mesh_draws().data());
        }
        world_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - world_start).count();
        queue.clear();
    }
    ae::set_world_host(previous);

    std::vector<ae::MeshDrawEntry> list;
    list.reserve(bare_entries.size());
    const auto bare_start = std::chrono::steady_clock::now();
    for (long long n = 0; n < static_cast<long long>(state.iterations()); ++n) {
        list.clear();
        for (const ae::MeshDrawEntry& source : bare_entries) {
            ae::MeshDrawEntry entry;
            entry.mesh = source.mesh;
            entry.material = source.material;
            entry.color = source.color;
            entry.model = source.model;
            entry.box_center = source.box_center;
            entry.box_half_extents = source.box_half_extents;
            list.push_back(std::move(entry));
        }
        benchmark::DoNotOptimize(list.data());
    }
    const double bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();
    list.clear();
    bare_entries.clear();

    state.counters["draws_per_frame"] = kEntities;
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? world_seconds / bare_seconds : 0;
}
BENCHMARK(BM_MeshRenderPass)->Unit(benchmark::kMicrosecond);

}  // namespace
