/*
 * Tests the two-stage removal of nodes from an ARScene. remove_node_by_name takes the physics body
 * out of the world, unlinks the node wrappers and queues the entity. The next frame's flush
 * destroys the wrappers and hands the entities to a removal job on the IO thread, which the
 * fixture can hold and release. A removal queued while a job is pending waits for a flush after
 * that job is done, and a queued job outlives the scene that made it.
 */
#include <gtest/gtest.h>

#include <memory>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/ar_physics_world.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/live_wrappers.h"
#include "engine/warpper/node_registry.h"
#include "io_worker_port.h"
#include "node_fixture.h"
#include "support/box_mesh.h"

namespace ae::test {
namespace {

// A script scene made current with a physics world, whose deletion jobs run on a real IO thread
// while the test steps frames on its own thread, as the render thread does.
class SceneRemovalTest : public ::testing::Test {
protected:
    SceneRemovalTest() {
        // Zero gravity keeps dynamic bodies still while frames step the simulation.
        host.world = std::make_shared<ARPhysicsWorld>();
        host.world->set_gravity(0, 0, 0);
        host.world->init();
        host.scene = scene.get();
        root = ensure_root(*scene);
    }
    ~SceneRemovalTest() override {
        scene.reset();
        host.scene = nullptr;
    }

    Entity* add(const char* name, Entity* parent = nullptr) {
        auto* entity = new Entity(name);
        entity->add_component(COMPONENT_TRANSFORM);
        (parent ? parent : root)->ensure_binding()->add_child(entity);
        return entity;
    }
    // Flushes first, so removals queued during the last frame happen before this frame's updates;
    // physics steps between the update and late passes.
    void frame() {
        scene->flush_pending_removals();
        scene->update(16);
        scene->get_world_scene()->pass_update(1.0f / 16.0f);
        host.world->step_simulation(16.0f);
        scene->get_world_scene()->pass_late(1.0f / 16.0f);
        scene->late_update();
    }
    int bullet_objects() const { return host.world->get_bt_world()->getNumCollisionObjects(); }

    NodeTestHost host;
    HostInstall install{&host};
    IoWorkerPort port;
    std::unique_ptr<ARScene> scene = std::make_unique<ARScene>();
    Entity* root = nullptr;
};

TEST_F(SceneRemovalTest, WrappersAreOrphanedAtOnceAndTheEntitiesDeletedByALaterJob) {
    Entity* box = add("box");
    give_box_mesh(*box, glm::vec3(-10), glm::vec3(10));
    Entity* lid = add("lid", box);
    ARNode* lid_node = scene->node_with_name("lid");
    ARNode* box_node = lid_node->parent_node();
    ASSERT_NE(box_node, nullptr);
    box_node->create_physics_body("dynamic", "box", 1.0f, 0.0f, 0.0f);
    // After two frames the box's body is in the world.
    frame();
    frame();
    ASSERT_EQ(host.world->get_physics_components().size(), 1u);
    ASSERT_EQ(bullet_objects(), 1);

    // Holding the IO worker keeps the removal job queued, so each stage can be checked.
    port.io.hold();
    scene->remove_node_by_name("box");
    EXPECT_TRUE(host.world->get_physics_components().empty()) << "the body leaves the world on this thread";
    EXPECT_EQ(bullet_objects(), 0);
    EXPECT_EQ(box_node->get_entity(), nullptr);
    EXPECT_EQ(lid_node->get_entity(), nullptr);
    EXPECT_EQ(registered_node(box), nullptr);
    EXPECT_EQ(registered_node(lid), nullptr);
    EXPECT_EQ(scene->node_with_name("lid"), nullptr);
    // One pending entity (box, with lid beneath it) and two pending node wrappers.
    EXPECT_EQ(scene->get_pending_entity_count(), 1u);
    EXPECT_EQ(scene->get_pending_node_count(), 2u);
    EXPECT_TRUE(is_live_wrapper(box_node, WrapperKind::Node)) << "a handler may still run on it this frame";

    // The flush destroys the wrappers and starts the removal job, which stays undone while the
    // worker is held.
    frame();
    EXPECT_FALSE(is_live_wrapper(box_node, WrapperKind::Node)) << "destroyed by the flush, not by the job";
    EXPECT_FALSE(is_live_wrapper(lid_node, WrapperKind::Node));
    EXPECT_EQ(scene->get_pending_node_count(), 0u);
    EXPECT_EQ(scene->get_pending_entity_count(), 0u);
    ASSERT_NE(scene->get_removal_job(), nullptr);
    EXPECT_FALSE(scene->get_removal_job()->is_done());
    // The IO thread deletes the entities while frames go on here.
    port.io.release();
    frame();
    frame();
    ASSERT_TRUE(port.io.wait_idle());
    EXPECT_TRUE(scene->get_removal_job()->is_done());
    frame();
}

TEST_F(SceneRemovalTest, RemovalsWhileAJobIsPendingWaitForTheNextJob) {
    add("a");
    add("b");
    port.io.hold();
    scene->remove_node_by_name("a");
    frame();
    const std::shared_ptr<RemoveEntityRunnable> first = scene->get_removal_job();
    ASSERT_NE(first, nullptr);
    // b is removed while the first job is held; it stays pending and no second job starts.
    scene->remove_node_by_name("b");
    frame();
    frame();
    EXPECT_EQ(scene->get_removal_job(), first);
    EXPECT_EQ(scene->get_pending_entity_count(), 1u);
    EXPECT_FALSE(first->is_done());

    port.io.release();
    ASSERT_TRUE(port.io.wait_idle());
    EXPECT_TRUE(first->is_done());
    // The first frame after the job is done flushes b into a new job.
    frame();
    EXPECT_EQ(scene->get_pending_entity_count(), 0u);
    ASSERT_NE(scene->get_removal_job(), first);
    ASSERT_TRUE(port.io.wait_idle());
    EXPECT_TRUE(scene->get_removal_job()->is_done());
}

TEST_F(SceneRemovalTest, AnUnloadedSceneLeavesItsPendingJobToDeleteTheEntities) {
    Entity* box = add("box");
    give_box_mesh(*box, glm::vec3(-10), glm::vec3(10));
    add("lid", box);
    scene->node_with_name("box")->create_physics_body("dynamic", "box", 1.0f, 0.0f, 0.0f);
    add("later");
    port.io.hold();
    scene->remove_node_by_name("box");
    frame();
    scene->remove_node_by_name("later");
    std::weak_ptr<RemoveEntityRunnable> job = scene->get_removal_job();
    ASSERT_FALSE(job.expired());
    // The host forgets the scene before the scene is destroyed.
    host.scene = nullptr;
    scene.reset();
    EXPECT_FALSE(job.expired()) << "still queued on the IO thread";
    port.io.release();
    ASSERT_TRUE(port.io.wait_idle());
    // The job is freed only after the IO worker has run it.
    EXPECT_TRUE(job.expired());
    EXPECT_TRUE(host.world->get_physics_components().empty());
}

}  // namespace
}  // namespace ae::test
