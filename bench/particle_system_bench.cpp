// A particle system of 20,000 live particles, each frame updated, drawn into the render queue and
// its entry drawn as the transparent list draws it, then the frame run; against a bare loop on the
// render-device layer that updates one dynamic buffer with the same prebuilt quads and draws it
// once with the same program and state. Reported as a ratio (goal: 3 or less; the system moves
// every particle and writes every vertex anew each frame, which the bare loop does not).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "bench_engine.h"
#include "bench_gl.h"
#include "engine/rendering/effect/particle/particle_system.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/system/world/component_traits_table.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/particle_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"

namespace {

constexpr uint32_t k_particles = 20000;

// Settings of long-lived, spreading particles that never emit on their own.
constexpr const char* k_settings = R"({"particleCountMax": 20000, "material": {"blendMode": "alpha",
    "frameCount": 1, "frameColums": 1, "frameRows": 1, "textureName": "bench_particle.png"},
    "particle": {"lifeTimeMin": 1000000, "lifeTimeMax": 1000000, "velocity": "10,20,0", "velocityVar": "30,30,30"},
    "emission": {"emissionRate": 0}, "render": {"imuType": 1}})";

// The world as the engine shows it: real component factories, a queue and one scene with the
// default perspective camera.
class BenchWorldHost final : public ae::WorldHost {
public:
    BenchWorldHost() : _traits(ae::create_component_traits_table()) {}
    ~BenchWorldHost() override { ae::destroy_component_traits_table(_traits); }
    ae::ComponentTraitsTable get_component_traits() override { return _traits; }
    ae::RenderQueue* get_render_queue() override { return &queue; }
    int get_screen_width() override { return 64; }
    int get_screen_height() override { return 64; }
    ae::Scene* get_current_scene() override { return scene; }
    void invoke_script_function(int, int) override {}

    ae::RenderQueue queue;
    ae::Scene* scene = nullptr;

private:
    ae::ComponentTraitsTable _traits;
};

void draw_entry(const ae::MeshDrawEntry& entry) {
    const ae::VertexBuffer& vertices = *entry.mesh->vertex_buffers.front();
    const ae::IndexBuffer& indices = *entry.mesh->index_buffer;
    gfx::set_vertex_buffer(0, vertices.handles->dynamic_handle, vertices.start, vertices.count);
    gfx::set_index_buffer(indices.handles->dynamic_handle, indices.start, indices.count);
    gfx::set_transform(glm::value_ptr(entry.model));
    entry.material->apply();
    gfx::submit(0, entry.material->get_program());
}

void BM_ParticleSystem20K_RatioToLayer(benchmark::State& state) {
    ae::bench::Engine engine;
    if (!engine.ready) return state.SkipWithError("no engine");
    const std::string path = (std::filesystem::temp_directory_path() / "particle_system_bench.json").string();
    std::ofstream(path) << k_settings;
    BenchWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    engine.run([&] {
        ae::Scene scene;
        scene.create_default_camera();
        host.scene = &scene;
        ae::Entity entity("particles");
        auto* component = static_cast<ae::ParticleComponent*>(entity.add_component(ae::COMPONENT_PARTICLE));
        component->create_particle_system(path);
        ae::ParticleSystem& system = *component->get_particle_system();
        system.emit_particles(k_particles);
        gfx::set_view_rect(0, 0, 0, 64, 64);

        const auto started = std::chrono::steady_clock::now();
        long long frames = 0;
        for (auto _ : state) {
            system.update(16);
            system.draw();
            for (const ae::MeshDrawEntry& entry : host.queue.get_mesh_draws()) draw_entry(entry);
            host.queue.clear();
            gfx::frame();
            ++frames;
        }
        const double measured = ae::bench::seconds_since(started);

        std::vector<float> quads(size_t(k_particles) * 4 * ae::ParticleSystem::k_vertex_floats);
        system.build_quad_vertices(quads.data(), glm::vec3(0, 0, 1536));
        const uint32_t bytes = uint32_t(quads.size() * sizeof(float));
        std::vector<uint32_t> indices(size_t(k_particles) * 6);
        for (uint32_t i = 0; i < k_particles; ++i) {
            const uint32_t b = 4 * i;
            const uint32_t quad[6] = {b, b + 1, b + 2, b + 1, b + 3, b + 2};
            std::copy(quad, quad + 6, &indices[size_t(i) * 6]);
        }
        const gfx::DynamicVertexBufferHandle vertices =
            gfx::create_dynamic_vertex_buffer(gfx::copy(quads.data(), bytes), ae::nyxa_vertex_layout(14));
        const gfx::IndexBufferHandle index_buffer = gfx::create_index_buffer(
            gfx::copy(indices.data(), uint32_t(indices.size() * sizeof(uint32_t))), gfx::BUFFER_INDEX32);
        const gfx::ProgramHandle program = system.get_material()->get_program();
        const uint64_t render_state = system.get_material()->render_state();
        gfx::frame();
        ae::bench::report_ratio_to_bare(state, measured, frames, [&] {
            gfx::update(vertices, 0, gfx::copy(quads.data(), bytes));
            gfx::set_vertex_buffer(0, vertices);
            gfx::set_index_buffer(index_buffer);
            gfx::set_state(render_state);
            gfx::submit(0, program);
            gfx::frame();
        });
        gfx::destroy(vertices);
        gfx::destroy(index_buffer);
        host.queue.clear();
        entity.remove_component(component);
        host.scene = nullptr;
        gfx::frame();
        glFinish();
    });
    ae::set_world_host(previous);
    std::remove(path.c_str());
}
BENCHMARK(BM_ParticleSystem20K_RatioToLayer);

}  // namespace
