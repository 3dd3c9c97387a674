// The renderer's material and mesh against the same work done on the render-device layer
// directly, on the render worker with the built-in shader database, as ratios:
// - `apply` and a submit of a "mesh" material with ten free uniforms and three textures, against
//   setting the same uniforms, textures and state by hand with handles looked up beforehand (goal:
//   1.5 or less; the material looks its uniforms and samplers up by hash every draw);
// - a 10,000-vertex dynamic re-fill of a mesh, against `gfx::update` of the same bytes (goal: 2.5
//   or less; the mesh also takes the bounds of the vertices, about as long as the update itself).
// Both sides run a frame every 256 draws (every update), so the ratio is of the whole cost.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "bench_gl.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/nyxa_render_system.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace {

constexpr int k_draws_per_frame = 256;
constexpr uint32_t k_vertices = 10000;

const char* const k_free_uniforms[10] = {"u_time",      "u_cameraUp",  "u_navi_fade",  "u_threshold",  "u_intensity",
                                         "u_pixelSize", "u_growcolor", "u_cameraSize", "u_maskRotate", "u_river_color"};
const char* const k_samplers[3] = {"s_texColor", "s_texNormal", "s_occlusion"};
// What `apply` stores for a default material, in its order.
const char* const k_parameter_uniforms[11] = {"u_base_color",         "u_tex_flip",      "u_metallicRoughness",
                                              "u_clearCoat",          "u_anisotropy",    "u_sheenColor",
                                              "u_subsurfaceColor",    "u_map_intensity", "u_global_material",
                                              "u_blinnPhongSpecular", "u_blendType"};

using ae::bench::Engine;

std::vector<float> vertex_bytes(uint32_t count) {
    std::vector<float> floats(size_t(count) * 8);
    for (size_t i = 0; i < floats.size(); ++i) floats[i] = float(i % 97) * 0.01f;
    return floats;
}

void BM_MaterialApply_RatioToLayer(benchmark::State& state) {
    Engine engine;
    if (!engine.ready) return state.SkipWithError("no engine");
    engine.run([&] {
        ae::NyxaResourceSystem* resources = ae::NyxaResourceSystem::get_instance();
        const ae::ShaderDatabaseRef db = ae::NyxaRenderSystem::get_instance()->get_shader_database(0);
        const std::vector<uint8_t> texels(16, 200);
        ae::NyxaMaterial material;
        material.program = "mesh";
        const float value[4] = {0.5f, 0.25f, 0.125f, 1};
        for (const char* name : k_free_uniforms) material.set_uniform(name, 1, value);
        std::vector<ae::GpuTextureRef> textures;
        for (const char* sampler : k_samplers) {
            textures.push_back(resources->create_texture_from_pixels({sampler}, {}, texels.data(), 2, 2, 0x140));
            material.set_texture(textures.back(), sampler);
        }
        const gfx::ProgramHandle program = material.get_program();
        const float quad[] = {-1, -1, 0, 0, 0, 1, 0, 0, 1, -1, 0, 0, 0, 1, 1, 0, -1, 1, 0, 0, 0, 1, 0, 1};
        const gfx::VertexBufferHandle buffer =
            gfx::create_vertex_buffer(gfx::copy(quad, sizeof(quad)), ae::nyxa_vertex_layout(3));
        gfx::set_view_rect(0, 0, 0, 64, 64);
        gfx::frame();

        const auto started = std::chrono::steady_clock::now();
        long long draws = 0;
        for (auto _ : state) {
            material.apply();
            gfx::set_vertex_buffer(0, buffer);
            gfx::submit(0, program);
            if (++draws % k_draws_per_frame == 0) gfx::frame();
        }
        gfx::frame();
        const double measured = ae::bench::seconds_since(started);

        // The same uniforms, textures and state, with every handle looked up once beforehand.
        std::vector<gfx::UniformHandle> uniforms;
        for (const char* name : k_parameter_uniforms) uniforms.push_back(db->find_uniform(name).handle);
        for (const char* name : k_free_uniforms) uniforms.push_back(db->find_uniform(name).handle);
        const gfx::UniformHandle tex_used = db->find_uniform("u_tex_used").handle;
        std::vector<uint32_t> stages;
        for (const char* sampler : k_samplers) stages.push_back(db->find_sampler(sampler));
        const std::array<float, 12> used = material.get_texture_used();
        const uint64_t render_state = material.render_state();
        long long bare_draws = 0;
        ae::bench::report_ratio_to_bare(state, measured, draws, [&] {
            for (gfx::UniformHandle uniform : uniforms) gfx::set_uniform(uniform, value, 1);
            gfx::set_uniform(tex_used, used.data(), 3);
            for (size_t i = 0; i < stages.size(); ++i) {
                gfx::set_texture(uint8_t(stages[i] >> 16), gfx::UniformHandle{uint16_t(stages[i] & 0xFFFF)},
                                 textures[i]->handle);
            }
            gfx::set_state(render_state);
            gfx::set_vertex_buffer(0, buffer);
            gfx::submit(0, program);
            if (++bare_draws % k_draws_per_frame == 0) gfx::frame();
        });
        gfx::frame();
        gfx::destroy(buffer);
        for (const char* sampler : k_samplers) resources->remove_texture({sampler});
        textures.clear();
        material.set_texture(nullptr, "s_texColor");
        material = ae::NyxaMaterial();
        glFinish();
    });
}
BENCHMARK(BM_MaterialApply_RatioToLayer);

void BM_DynamicRefill10K_RatioToUpdate(benchmark::State& state) {
    Engine engine;
    if (!engine.ready) return state.SkipWithError("no engine");
    engine.run([&] {
        const std::vector<float> floats = vertex_bytes(k_vertices);
        const uint32_t bytes = uint32_t(floats.size() * sizeof(float));
        auto mesh = std::make_shared<ae::NyxaMesh>();
        auto refill = [&] {
            ae::fill_nyxa_mesh_raw(mesh, const_cast<gfx::Memory*>(gfx::copy(floats.data(), bytes)), k_vertices, 32,
                                   nullptr, 0, 3, 0, ae::k_gl_dynamic_draw, ae::k_gl_static_draw, 0);
        };
        refill();
        gfx::frame();
        const auto started = std::chrono::steady_clock::now();
        long long count = 0;
        for (auto _ : state) {
            refill();
            gfx::frame();
            ++count;
        }
        const double measured = ae::bench::seconds_since(started);
        const gfx::DynamicVertexBufferHandle bare =
            gfx::create_dynamic_vertex_buffer(gfx::copy(floats.data(), bytes), ae::nyxa_vertex_layout(3));
        gfx::frame();
        ae::bench::report_ratio_to_bare(state, measured, count, [&] {
            gfx::update(bare, 0, gfx::copy(floats.data(), bytes));
            gfx::frame();
        });
        gfx::destroy(bare);
        mesh.reset();
        gfx::frame();
        glFinish();
    });
}
BENCHMARK(BM_DynamicRefill10K_RatioToUpdate);

}  // namespace
