// Debug lines: what the drawer collects from Bullet, what one flush queues and uploads, and the
// world's drawing switch with the drawer it keeps.
#include <gtest/gtest.h>

#include <cmath>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>

#include "engine/physics/ar_physics_world_debug_drawer.h"
#include "engine/rendering/render/engine_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "physics_test_host.h"

namespace {

using ae::ARPhysicsWorldDebugDrawer;

// Runs the drawer and world against the physics test host alone, without the render device.
class DebugDrawerTest : public ae::test::PhysicsTest {};

TEST_F(DebugDrawerTest, TwoSegmentsGiveFourVerticesOfAlphaOneAndIndicesZeroToThree) {
    ARPhysicsWorldDebugDrawer drawer;
    // Each segment appends its two end vertices with the segment's colour and alpha 1, plus two
    // indices counting on from the vertex count, so vertices are never shared between segments.
    drawer.drawLine(btVector3(0, 1, 2), btVector3(3, 4, 5), btVector3(1, 0, 0));
    drawer.drawLine(btVector3(-1, -2, -3), btVector3(6, 7, 8), btVector3(0, 0.5f, 1));
    const auto& v = drawer.get_vertices();
    ASSERT_EQ(v.size(), 4u);
    const float expected[4][7] = {
        {0, 1, 2, 1, 0, 0, 1}, {3, 4, 5, 1, 0, 0, 1}, {-1, -2, -3, 0, 0.5f, 1, 1}, {6, 7, 8, 0, 0.5f, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        const float actual[7] = {v[i].x, v[i].y, v[i].z, v[i].r, v[i].g, v[i].b, v[i].a};
        for (int f = 0; f < 7; ++f) EXPECT_EQ(actual[f], expected[i][f]) << "vertex " << i << " float " << f;
    }
    EXPECT_EQ(drawer.get_indices(), (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(DebugDrawerTest, OnlySingleColourSegmentsLeaveATrace) {
    ARPhysicsWorldDebugDrawer drawer;
    // A two-colour segment, a contact point, text and a warning all add nothing.
    drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 1, 1), btVector3(1, 0, 0), btVector3(0, 1, 0));
    drawer.drawContactPoint(btVector3(0, 0, 0), btVector3(0, 1, 0), 0.1f, 1, btVector3(1, 1, 1));
    drawer.draw3dText(btVector3(0, 0, 0), "text");
    drawer.reportErrorWarning("warning");
    EXPECT_TRUE(drawer.get_vertices().empty());
    EXPECT_TRUE(drawer.get_indices().empty());
    // Bullet's shapes arrive as single-colour segments: a box is its twelve edges.
    drawer.drawBox(btVector3(-1, -1, -1), btVector3(1, 1, 1), btVector3(0, 1, 0));
    // Twelve edges of two vertices each, with one index per vertex.
    EXPECT_EQ(drawer.get_vertices().size(), 24u);
    EXPECT_EQ(drawer.get_indices().size(), 24u);
}

TEST_F(DebugDrawerTest, AFrameWithNothingDrawnQueuesNothing) {
    ARPhysicsWorldDebugDrawer drawer;
    drawer.setDebugMode(btIDebugDraw::DBG_DrawWireframe);
    // A flush with empty arrays queues no mesh draw and leaves the debug mode as set.
    drawer.flush();
    EXPECT_TRUE(host.queue.get_mesh_draws().empty());
    EXPECT_EQ(drawer.getDebugMode(), btIDebugDraw::DBG_DrawWireframe);
}

TEST_F(DebugDrawerTest, TheWorldMakesItsDrawerOnTheFirstNonzeroModeAndKeepsIt) {
    ae::ARPhysicsWorld& world = make_world();
    EXPECT_EQ(world.get_debug_drawer(), nullptr);
    // Mode 0 makes no drawer.
    world.set_debug_draw_mode(0);
    EXPECT_EQ(world.get_debug_drawer(), nullptr);
    // The property path sets the mode like set_debug_draw_mode, creates the drawer and hands it to
    // the Bullet world.
    world.set_property_int("debug_draw_mode", btIDebugDraw::DBG_DrawWireframe);
    ARPhysicsWorldDebugDrawer* drawer = world.get_debug_drawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(world.get_bt_world()->getDebugDrawer(), drawer);
    EXPECT_TRUE(world.is_debug_drawing());
    // Turning drawing off keeps both the drawer and the last nonzero mode, and a later mode goes
    // to the same drawer.
    world.set_debug_draw_mode(0);
    EXPECT_FALSE(world.is_debug_drawing());
    EXPECT_EQ(world.get_debug_drawer(), drawer);
    EXPECT_EQ(world.get_debug_draw_mode(), unsigned(btIDebugDraw::DBG_DrawWireframe)) << "the mode stays";
    world.set_debug_draw_mode(btIDebugDraw::DBG_DrawAabb);
    EXPECT_EQ(world.get_debug_drawer(), drawer);
    EXPECT_EQ(drawer->getDebugMode(), btIDebugDraw::DBG_DrawAabb);
}

TEST_F(DebugDrawerTest, ABodyThatNeverSleepsIsDrawnRedAndTheStaticGroundGreen) {
    ae::ARPhysicsWorld& world = make_world();
    add_ground();
    add_body("box", glm::vec3(0, 0.5f, 0), ae::test::box_settings("dynamic", ae::ARVec3(1, 1, 1)));
    // Two steps run first so that the box has been simulated before the world is drawn.
    run_frames(2);
    world.set_debug_draw_mode(btIDebugDraw::DBG_DrawWireframe);
    world.get_bt_world()->debugDrawWorld();
    const auto& v = world.get_debug_drawer()->get_vertices();
    // Forty-eight vertices, 24 for each of the two bodies.
    ASSERT_EQ(v.size(), 48u);
    int red = 0, green = 0;
    for (const auto& vertex : v) {
        // The box spans x from -0.5 to 0.5 and y from 0 to 1, so |x| < 1 and y > -0.1 select its
        // vertices, and the rest count as ground.
        const bool on_box = std::fabs(vertex.x) < 1.0f && vertex.y > -0.1f;
        // Bullet's world drawing picks each object's colour from its activation state, so every
        // vertex of one body must carry that one colour.
        if (on_box && vertex.r == 1 && vertex.g == 0 && vertex.b == 0) ++red;
        if (!on_box && vertex.r == 0 && vertex.g == 1 && vertex.b == 0) ++green;
    }
    EXPECT_EQ(red, 24);
    EXPECT_EQ(green, 24);
}

TEST_F(DebugDrawerTest, DrawingSetBeforeInitGetsItsDrawerIntoTheBulletWorld) {
    // The world is created without init, so there is no Bullet world yet.
    host.world = std::make_shared<ae::ARPhysicsWorld>();
    // A nonzero mode creates the drawer at once, and init then hands it to the Bullet world.
    host.world->set_debug_draw_mode(1);
    ASSERT_NE(host.world->get_debug_drawer(), nullptr);
    host.world->init();
    EXPECT_EQ(host.world->get_bt_world()->getDebugDrawer(), host.world->get_debug_drawer());
}

TEST_F(DebugDrawerTest, SoftBodyDrawFlagsReachBulletAndAreDroppedWithoutIt) {
    // This world is never initialised, so the soft-body flags have no Bullet world to reach and
    // the call must simply do nothing.
    ae::ARPhysicsWorld unready;
    unready.set_property_int("soft_body/debug_draw_mode", fDrawFlags::Nodes);
    ae::ARPhysicsWorld& world = make_world();
    // A fresh world carries Bullet's standard soft-body flags.
    EXPECT_EQ(world.get_bt_world()->getDrawFlags(), int(fDrawFlags::Std));
    world.set_property_int("soft_body/debug_draw_mode", fDrawFlags::Nodes | fDrawFlags::Links);
    EXPECT_EQ(world.get_bt_world()->getDrawFlags(), int(fDrawFlags::Nodes | fDrawFlags::Links));
}

// The same world and drawer with the render device up, so that flushes upload and queue.
class DebugDrawTest : public ae::test::EngineTest {
protected:
    // Installs the test host as world host and remembers the engine's own host so that TearDown
    // can restore it.
    void SetUp() override {
        EngineTest::SetUp();
        previous = ae::get_world_host();
        ae::set_world_host(&host);
    }
    void TearDown() override {
        // Entities go first, then the queued draws and the world, and the previous host comes back
        // last, undoing SetUp in reverse.
        entities.clear();
        host.queue.clear();
        host.world.reset();
        ae::set_world_host(previous);
        EngineTest::TearDown();
    }
    // A world with gravity, a static ground and a box resting on it.
    ae::ARPhysicsWorld& box_on_ground() {
        host.world = std::make_shared<ae::ARPhysicsWorld>();
        host.world->set_gravity(0, -9.8f, 0);
        host.world->init();
        // The ground is a static 20 by 1 by 20 box of mass 0 with its top at y = 0, and the unit
        // box of mass 1 rests on it.
        add_box("ground", glm::vec3(0, -0.5f, 0), ae::ARVec3(20, 1, 20), "static", 0.0f);
        add_box("box", glm::vec3(0, 0.5f, 0), ae::ARVec3(1, 1, 1), "dynamic", 1.0f);
        // One step so that both bodies have been simulated before the tests draw.
        host.world->step_simulation(16.67f);
        return *host.world;
    }
    void add_box(const std::string& name, const glm::vec3& at, const ae::ARVec3& edges, const char* type, float mass) {
        entities.push_back(std::make_unique<ae::Entity>(name));
        entities.back()->set_world_matrix(glm::translate(glm::mat4(1.0f), at));
        auto* c = static_cast<ae::PhysicsComponent*>(entities.back()->add_component(ae::COMPONENT_PHYSICS));
        c->configure(ae::test::box_settings(type, edges, mass), -1);
        // update(0) adds the configured body to the world created just before.
        c->update(0.0f);
    }

    ae::test::PhysicsTestHost host;
    ae::WorldHost* previous = nullptr;
    std::vector<std::unique_ptr<ae::Entity>> entities;
};

TEST_F(DebugDrawTest, OneFlushQueuesOneLineDrawOfEverySegment) {
    ARPhysicsWorldDebugDrawer drawer;
    drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(1, 0, 0));
    drawer.drawLine(btVector3(0, 0, 0), btVector3(0, 1, 0), btVector3(0, 1, 0));
    // One flush turns the two segments into a single line draw.
    drawer.flush();
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
    const ae::MeshDrawEntry& entry = host.queue.get_mesh_draws()[0];
    EXPECT_EQ(entry.mesh, drawer.get_mesh());
    EXPECT_EQ(entry.material, drawer.get_material());
    EXPECT_EQ(entry.color, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(entry.model, glm::mat4(1.0f));
    EXPECT_EQ(entry.second, glm::mat4(1.0f));
    EXPECT_EQ(entry.bone_count, 0);
    const ae::NyxaMaterial& m = *entry.material;
    EXPECT_EQ(m.program, ae::HashedName("draw_lines"));
    EXPECT_EQ(m.get_name(), "draw_lines");
    EXPECT_EQ(m.get_params().transparent, 0);
    // The material draws line primitives and writes depth.
    EXPECT_EQ(m.extra_state, gfx::STATE_PT_LINES);
    EXPECT_NE(m.state_flags & ae::NyxaMaterial::k_depth_write, 0);
    EXPECT_NE(m.pass_bits & 0x001u, 0u) << "drawn with the opaque draws";
    const ae::NyxaMesh& mesh = *entry.mesh;
    ASSERT_EQ(mesh.vertex_buffers.size(), 1u);
    // Four vertices for the two segments sit in a dynamic vertex buffer, and four indices sit in a
    // wide index buffer that matches the uint32_t list.
    EXPECT_EQ(mesh.vertex_buffers[0]->count, 4u);
    EXPECT_EQ(mesh.vertex_buffers[0]->handles->kind, ae::VBHandle::Dynamic);
    ASSERT_NE(mesh.index_buffer, nullptr);
    EXPECT_EQ(mesh.index_buffer->count, 4u);
    EXPECT_TRUE(mesh.index_buffer->wide);
    // The flush leaves the arrays empty for the next frame's segments.
    EXPECT_TRUE(drawer.get_vertices().empty());
    EXPECT_TRUE(drawer.get_indices().empty());
}

TEST_F(DebugDrawTest, ModeZeroAfterOneDrawsNothingAndOneAgainDrawsWithTheSameMesh) {
    ae::ARPhysicsWorld& world = box_on_ground();
    world.set_debug_draw_mode(btIDebugDraw::DBG_DrawWireframe);
    world.debug_draw();
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
    // Kept to check that re-enabling drawing reuses this mesh.
    const std::shared_ptr<ae::NyxaMesh> mesh = host.queue.get_mesh_draws()[0].mesh;
    // Two boxes of twelve edges each.
    EXPECT_EQ(mesh->vertex_buffers[0]->count, 48u);
    host.queue.clear();

    // Mode 0 queues nothing, yet the drawer remains.
    world.set_debug_draw_mode(0);
    world.debug_draw();
    EXPECT_TRUE(host.queue.get_mesh_draws().empty());
    ASSERT_NE(world.get_debug_drawer(), nullptr);

    world.set_debug_draw_mode(btIDebugDraw::DBG_DrawWireframe);
    world.debug_draw();
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
    // Re-enabled drawing goes to the same mesh object.
    EXPECT_EQ(host.queue.get_mesh_draws()[0].mesh, mesh);
}

TEST_F(DebugDrawTest, ASteadySceneAllocatesNoArraysFromTheSecondFrameOn) {
    ae::ARPhysicsWorld& world = box_on_ground();
    // AABBs add lines on top of the wireframe, giving the arrays more to hold.
    world.set_debug_draw_mode(btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawAabb);
    world.debug_draw();
    host.queue.clear();
    ARPhysicsWorldDebugDrawer& drawer = *world.get_debug_drawer();
    // Capacities and data pointers after the first frame; later frames of the same scene must
    // reuse them.
    const size_t vertex_capacity = drawer.get_vertices().capacity();
    const size_t index_capacity = drawer.get_indices().capacity();
    ASSERT_GT(vertex_capacity, 0u);
    const auto* vertices = drawer.get_vertices().data();
    const auto* indices = drawer.get_indices().data();
    const uint32_t buffer_capacity = drawer.get_mesh()->vertex_buffers[0]->capacity;
    // Each frame steps, draws once and clears the queue, and each flush empties the drawer's
    // arrays while their storage stays.
    for (int frame = 0; frame < 5; ++frame) {
        world.step_simulation(16.67f);
        world.debug_draw();
        ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
        host.queue.clear();
        EXPECT_EQ(drawer.get_vertices().capacity(), vertex_capacity);
        EXPECT_EQ(drawer.get_indices().capacity(), index_capacity);
        EXPECT_EQ(drawer.get_vertices().data(), vertices);
        EXPECT_EQ(drawer.get_indices().data(), indices);
        EXPECT_EQ(drawer.get_mesh()->vertex_buffers[0]->capacity, buffer_capacity) << "the device buffer is refilled";
    }
}

}  // namespace
