// A frame of the scene renderer against the same draws made on the render-device layer directly,
// on the render worker with the built-in shader database, as ratios:
// - 200 lit meshes through `render_frame` (lists, distance order, camera set-up, light uniforms,
//   material apply) against applying each material and submitting its mesh by hand (goal: 1.5 or
//   less);
// - the same frame with one shadow-casting light, whose casters are drawn again into the shadow
//   map, against it without that light (goal: 2.2 or less: every caster is drawn twice).
// Both sides run a device frame after each scene frame.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "bench_engine.h"
#include "bench_gl.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_system.h"
#include "engine/rendering/render/render_target.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine/rendering/render/shared_render_targets.h"

namespace {

constexpr int k_meshes = 200;

// Two hundred small triangles in a grid in front of a perspective camera, each with its own lit
// material, and one directional light.
struct Scene {
    Scene() {
        const float quad[] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1};
        const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
        mesh = std::make_shared<ae::NyxaMesh>();
        ae::fill_nyxa_mesh_raw(mesh, const_cast<float*>(quad), 3, 32, const_cast<uint16_t*>(indices), 3, 3, 0,
                               ae::k_gl_static_draw, ae::k_gl_static_draw, 0);
        camera.projection_type = ae::CameraEntry::k_perspective;
        camera.values = {60.0f, 0.1f, 100.0f, 0.0f, 0.0f, 1.0f};
        camera.enabled = true;
        camera.second_sort_switch = 0;
        for (int i = 0; i < k_meshes; ++i) {
            auto material = std::make_shared<ae::NyxaMaterial>();
            material->program = "mesh";
            material->defines["NYXA_MESH_LIGHTING"] = "NYXA_LIGHTING_PBR";
            material->pass_bits = 0x00D;  // opaque, casts and receives shadows
            ae::MeshDrawEntry entry;
            entry.mesh = mesh;
            entry.material = material;
            const glm::vec3 at(float(i % 20) * 0.1f - 1.0f, float(i / 20) * 0.1f - 0.5f, -2.0f - float(i % 7) * 0.1f);
            entry.model = glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(0.08f));
            entry.box_center = {at.x, at.y, at.z};
            draws.push_back(entry);
        }
        light.type = 1;
        light.params.type = 1;
    }
    void fill(ae::RenderQueue& queue, bool casting) {
        queue.clear();
        queue.set_size(64, 64);
        queue.add_camera(camera);
        for (const ae::MeshDrawEntry& entry : draws) queue.add_mesh_draw(entry);
        light.params.cast_shadow = casting;
        queue.add_light(light.type, light.params, light.view, light.projection);
    }

    std::shared_ptr<ae::NyxaMesh> mesh;
    ae::CameraEntry camera;
    std::vector<ae::MeshDrawEntry> draws;
    ae::LightEntry light;
};

// Frames of the scene as long as the benchmark asks, after one to warm up; gives their seconds.
double time_frames(benchmark::State& state, Scene& scene, ae::SceneRenderer& renderer, ae::RenderQueue& queue,
                   bool casting, long long* frames) {
    scene.fill(queue, casting);
    renderer.render_frame(queue);
    gfx::frame();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.fill(queue, casting);
        renderer.render_frame(queue);
        gfx::frame();
        ++*frames;
    }
    return ae::bench::seconds_since(started);
}

void BM_SceneFrame200Lit_RatioToLayer(benchmark::State& state) {
    ae::bench::Engine engine;
    if (!engine.ready) return state.SkipWithError("no engine");
    engine.run([&] {
        Scene scene;
        ae::RenderQueue queue;
        ae::SceneRenderer renderer(ae::RenderSystem::get_instance(), 64, 64);
        long long frames = 0;
        const double measured = time_frames(state, scene, renderer, queue, false, &frames);
        ae::bench::report_ratio_to_bare(state, measured, frames, [&] {
            for (const ae::MeshDrawEntry& entry : scene.draws) {
                ae::bind_mesh_buffers(*entry.mesh);
                entry.material->apply();
                gfx::set_transform(&entry.model, 1);
                gfx::submit(3, entry.material->get_program());
            }
            gfx::frame();
        });
        ae::release_render_targets(*ae::get_shared_render_targets());
        gfx::frame();
        glFinish();
    });
}
BENCHMARK(BM_SceneFrame200Lit_RatioToLayer);

void BM_SceneFrameShadowLight_RatioToNoShadow(benchmark::State& state) {
    ae::bench::Engine engine;
    if (!engine.ready) return state.SkipWithError("no engine");
    engine.run([&] {
        Scene scene;
        ae::RenderQueue queue;
        ae::SceneRenderer renderer(ae::RenderSystem::get_instance(), 64, 64);
        ae::SharedRenderTargets& shared = *ae::get_shared_render_targets();
        shared.shadow_target = std::make_unique<ae::RenderTarget>();
        shared.shadow_target->create_color_only(
            ae::RenderTarget::describe_2d(gfx::TextureFormat::D32, 512, 512, 0x0002150A));
        shared.shadow_enabled = true;
        long long frames = 0;
        const double measured = time_frames(state, scene, renderer, queue, true, &frames);
        ae::bench::report_ratio_to_bare(state, measured, frames, [&] {
            scene.fill(queue, false);
            renderer.render_frame(queue);
            gfx::frame();
        });
        ae::release_render_targets(shared);
        gfx::frame();
        glFinish();
    });
}
BENCHMARK(BM_SceneFrameShadowLight_RatioToNoShadow);

}  // namespace
