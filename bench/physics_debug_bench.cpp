// The debug lines of 200 boxes resting on a ground, each frame drawn by Bullet into the world's
// debug drawer, flushed into its line mesh and queued, then the frame run; against a bare loop on
// the render-device layer that updates a dynamic vertex and index buffer with the same bytes and
// runs the frame. Reported as a ratio: what Bullet's walk over the world and the collection cost
// beside the upload itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <glm/gtc/matrix_transform.hpp>

#include "bench_engine.h"
#include "bench_gl.h"
#include "engine/base/bridge/map_data.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/physics/ar_physics_world_debug_drawer.h"
#include "engine/physics/physics_component.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/system/world/component_traits_table.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_host.h"

namespace {

// The number of dynamic boxes that sit on the single static ground.
constexpr int kBoxes = 200;

// Gives a real render queue so the lines that debug_draw queues have somewhere to land. There is
// no scene.
class BenchHost final : public ae::WorldHost {
public:
    BenchHost() : _traits(ae::create_component_traits_table()) {}
    ~BenchHost() override { ae::destroy_component_traits_table(_traits); }
    ae::ComponentTraitsTable get_component_traits() override { return _traits; }
    ae::RenderQueue* get_render_queue() override { return &queue; }
    int get_screen_width() override { return 64; }
    int get_screen_height() override { return 64; }
    ae::Scene* get_current_scene() override { return nullptr; }
    void invoke_script_function(int, int) override {}
    std::shared_ptr<ae::ARPhysicsWorld> get_current_physics_world() override { return world; }

    // Cleared after every frame, so queued line entries never pile up between frames.
    ae::RenderQueue queue;
    std::shared_ptr<ae::ARPhysicsWorld> world;

private:
    ae::ComponentTraitsTable _traits;
};

// Names come from the current count. The ground added first is "box0" and the boxes are "box1" to
// "box200".
void add_box(std::vector<std::unique_ptr<ae::Entity>>& entities, const glm::vec3& at, const ae::ARVec3& edges,
             const char* type) {
    entities.push_back(std::make_unique<ae::Entity>("box" + std::to_string(entities.size())));
    entities.back()->set_world_matrix(glm::translate(glm::mat4(1.0f), at));
    auto* component = static_cast<ae::PhysicsComponent*>(entities.back()->add_component(ae::COMPONENT_PHYSICS));
    ae::MapData settings;
    settings.put_string("physics_type", type);
    settings.put_string("shape_type", "box");
    settings.put_int("enable_auto_fit", 0);
    settings.put_vec3("box_length", edges);
    // Uses the same settings as the physics bench: box shape, no auto-fit, and full edge lengths
    // given as box_length.
    component->configure(settings, -1);
    component->update(0.0f);
}

void BM_PhysicsDebugLines200Boxes_RatioToLayer(benchmark::State& state) {
    ae::bench::Engine engine;
    // With no engine the benchmark is skipped before any host is installed.
    if (!engine.ready) return state.SkipWithError("no engine");
    BenchHost host;
    // The previous host is restored once engine.run returns.
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    engine.run([&] {
        std::vector<std::unique_ptr<ae::Entity>> entities;
        host.world = std::make_shared<ae::ARPhysicsWorld>();
        host.world->set_gravity(0.0f, -9.8f, 0.0f);
        host.world->init();
        add_box(entities, glm::vec3(0.0f, -0.5f, 0.0f), ae::ARVec3(60, 1, 60), "static");
        for (int i = 0; i < kBoxes; ++i) {
            add_box(entities, glm::vec3(float(i % 20) * 2.0f - 19.0f, 0.5f, float(i / 20) * 2.0f - 9.0f),
                    ae::ARVec3(1, 1, 1), "dynamic");
        }
        // Thirty steps of 16.67 ms, about half a second, settle the boxes before lines are drawn.
        for (int frame = 0; frame < 30; ++frame) host.world->step_simulation(16.67f);
        // Wireframe is the only debug mode set, so every frame draws the same kind of lines.
        host.world->set_debug_draw_mode(btIDebugDraw::DBG_DrawWireframe);
        ae::ARPhysicsWorldDebugDrawer& drawer = *host.world->get_debug_drawer();

        const auto started = std::chrono::steady_clock::now();
        long long frames = 0;
        for (auto _ : state) {
            // Bullet walks the world into the drawer, and the result is flushed into the line mesh
            // and queued. The queue is then cleared and the frame run.
            host.world->debug_draw();
            host.queue.clear();
            gfx::frame();
            ++frames;
        }
        const double measured = ae::bench::seconds_since(started);

        // Draws one more frame straight into the drawer. Its vertices and indices are copied
        // before flush empties them, which gives the bare loop one frame's worth of line bytes.
        host.world->get_bt_world()->debugDrawWorld();
        const std::vector<ae::ARPhysicsWorldDebugDrawer::LineVertex> vertices = drawer.get_vertices();
        const std::vector<uint32_t> indices = drawer.get_indices();
        drawer.flush();
        host.queue.clear();
        // Each line takes two indices, so for example 2,400 indices count as 1,200 segments.
        state.counters["segments"] = double(indices.size() / 2);
        // The byte counts are fixed once here, and both the buffer creation and every bare update
        // use the same sizes.
        const auto vertex_bytes = uint32_t(vertices.size() * sizeof(vertices[0]));
        const auto index_bytes = uint32_t(indices.size() * sizeof(uint32_t));
        const gfx::DynamicVertexBufferHandle vertex_buffer =
            gfx::create_dynamic_vertex_buffer(gfx::copy(vertices.data(), vertex_bytes), ae::nyxa_vertex_layout(5));
        const gfx::DynamicIndexBufferHandle index_buffer =
            gfx::create_dynamic_index_buffer(gfx::copy(indices.data(), index_bytes), gfx::BUFFER_INDEX32);
        // Runs the buffer creation as its own frame so that it falls outside the bare timing.
        gfx::frame();
        // Given the number of timed engine frames, this runs the bare upload and frame for
        // comparison.
        ae::bench::report_ratio_to_bare(state, measured, frames, [&] {
            gfx::update(vertex_buffer, 0, gfx::copy(vertices.data(), vertex_bytes));
            gfx::update(index_buffer, 0, gfx::copy(indices.data(), index_bytes));
            gfx::frame();
        });
        gfx::destroy(vertex_buffer);
        gfx::destroy(index_buffer);
        // The entities are cleared before the world is released, and a final frame runs after both
        // buffers are destroyed.
        entities.clear();
        host.world.reset();
        gfx::frame();
    });
    ae::set_world_host(previous);
}
BENCHMARK(BM_PhysicsDebugLines200Boxes_RatioToLayer);

}  // namespace
