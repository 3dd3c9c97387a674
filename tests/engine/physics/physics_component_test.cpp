/*
 * Checks PhysicsComponent with ARPhysicsWorld: how it enters and leaves the world when hidden,
 * shown, released, removed or destroyed. It also covers a refused second configure, a centre
 * offset scaled by the entity, and the order in which the world, its constraints and the bodies
 * may be freed. The cases rely on the fixture's make_world, add_body and run_frames to enter
 * bodies and step. The last cases cover removal while another scene's world is current and
 * deletion on another thread while the world steps.
 */
#include "engine/physics/physics_component.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_traits.h"
#include "physics_test_host.h"
#include "support/test_support.h"

namespace {

using ae::ARVec3;
using ae::test::box_settings;

class PhysicsComponentTest : public ae::test::PhysicsTest {};

// A body exists as soon as the component is added, before any configure.
TEST_F(PhysicsComponentTest, KindElevenIsThePhysicsComponent) {
    ae::Entity entity("e");
    ae::BaseComponent* component = entity.add_component(ae::COMPONENT_PHYSICS);
    ASSERT_NE(dynamic_cast<ae::PhysicsComponent*>(component), nullptr);
    EXPECT_STREQ(component->get_traits()->get_component_name(), "PhysicsComponent");
    EXPECT_NE(static_cast<ae::PhysicsComponent*>(component)->get_body(), nullptr);
}

TEST_F(PhysicsComponentTest, HidingTakesTheBodyOutAndShowingBringsItBackWithTheNextCount) {
    ae::ARPhysicsWorld& world = make_world();
    // The host records one pair per entry, {11, 1} here. After the body is shown again its last
    // pair is {11, 2}, the second number counting entries.
    ae::Entity* box = add_body("box", glm::vec3(0.0f, 2.0f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)), 11);
    ASSERT_EQ(host.kept_calls, (std::vector<std::pair<int, int>>{{11, 1}}));
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 1);
    box->set_visible(false);
    // Hiding takes effect at the next frame: the Bullet object and the world's component entry go,
    // but the shape is kept (SHAPE_READY).
    run_frames(1);
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 0);
    EXPECT_EQ(body_of(box)->get_state(), ae::SHAPE_READY);
    EXPECT_TRUE(world.get_physics_components().empty());
    box->set_visible(true);
    run_frames(1);
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 1);
    EXPECT_EQ(host.kept_calls.back(), std::make_pair(11, 2));
}

TEST_F(PhysicsComponentTest, ASecondConfigureIsRefused) {
    make_world();
    ae::Entity* box = add_body("box", glm::vec3(0.0f), box_settings("dynamic", ARVec3(1, 1, 1), 3.0f));
    ae::test::LogCapture log;
    // A larger box with mass 7 is offered to an already built body; it is logged and the mass
    // stays 3.
    component_of(box)->configure(box_settings("dynamic", ARVec3(2, 2, 2), 7.0f), -1);
    EXPECT_TRUE(log.contains("the physics body of box has been created!"));
    EXPECT_FLOAT_EQ(body_of(box)->get_mass(), 3.0f);
}

TEST_F(PhysicsComponentTest, ACentreOffsetPutsTheEntityBesideItsBody) {
    make_world(ARVec3());
    ae::MapData settings = box_settings("dynamic", ARVec3(1, 1, 1));
    settings.put_vec3("center_offset", ARVec3(0.0f, 1.0f, 0.0f));
    auto scaled = [&] {
        entities.push_back(std::make_unique<ae::Entity>("scaled"));
        ae::Entity* entity = entities.back().get();
        // The entity is scaled 2 before configure, so the offset of 1 lands the body at y 2.
        entity->set_world_matrix(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)));
        auto* component = static_cast<ae::PhysicsComponent*>(entity->add_component(ae::COMPONENT_PHYSICS));
        component->configure(settings, -1);
        component->update(0.0f);
        return entity;
    };
    ae::Entity* entity = scaled();
    EXPECT_NEAR(body_of(entity)->get_motion_position().y, 2.0f, 1e-5f);
    btTransform moved = body_of(entity)->get_rigid_body()->getWorldTransform();
    moved.setOrigin(btVector3(0.0f, 5.0f, 0.0f));
    body_of(entity)->get_rigid_body()->setWorldTransform(moved);
    // Both the rigid body and its motion state are moved to y 5 before the sync; the entity then
    // sits at 5 - 2 = 3.
    body_of(entity)->get_rigid_body()->getMotionState()->setWorldTransform(moved);
    component_of(entity)->sync_after_step();
    EXPECT_NEAR(entity->get_world_matrix()[3].y, 3.0f, 1e-5f);
}

// A body deleted while a constraint of the world still holds it: the world must drop the
// constraint first, or the next step reads the freed body.
TEST_F(PhysicsComponentTest, LeavingTheWorldDropsTheConstraintsOnTheBody) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // Each way starts clean, so index 1 is the box, the anchor being index 0.
        entities.clear();
        ae::ARPhysicsWorld& world = make_world();
        ae::Entity* anchor = add_body("anchor", glm::vec3(0.0f), box_settings("static", ARVec3(1, 1, 1)));
        ae::Entity* box = add_body("box", glm::vec3(0.0f, 2.0f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
        // One constraint ties the box to the anchor and one pins it to a point in the world,
        // giving the two counted below.
        ASSERT_GE(world.add_point_constraint(body_of(box), body_of(anchor), ARVec3(0, -1, 0), ARVec3(0, 1, 0)), 0);
        ASSERT_GE(world.add_point_constraint(body_of(box), ARVec3(0, 0.5f, 0)), 0);
        run_frames(1);
        ASSERT_EQ(world.get_bt_world()->getNumConstraints(), 2);
        if (way == 0) {
            box->set_visible(false);
            run_frames(1);
        } else if (way == 1) {
            component_of(box)->on_removed();
        } else {
            entities.erase(entities.begin() + 1);
        }
        EXPECT_EQ(world.get_bt_world()->getNumConstraints(), 0);
        EXPECT_EQ(world.get_constraint_count(), 0u);
        // These steps would touch the freed box if a constraint were left.
        run_frames(5);
    }
}

// Released bodies keep their shape: the next update makes the Bullet body again rather than
// handing the world a null one.
TEST_F(PhysicsComponentTest, AReleasedBodyIsMadeAgainByTheNextUpdate) {
    ae::ARPhysicsWorld& world = make_world();
    ae::Entity* box = add_body("box", glm::vec3(0.0f, 2.0f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    // Release keeps the shape and takes the Bullet object out; the next frame rebuilds the body.
    body_of(box)->release();
    EXPECT_EQ(body_of(box)->get_state(), ae::SHAPE_READY);
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 0);
    run_frames(1);
    EXPECT_EQ(body_of(box)->get_state(), ae::IN_WORLD);
    ASSERT_NE(body_of(box)->get_rigid_body(), nullptr);
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 1);

    ae::ARPhysicsBody hollow;
    // The state claims a created body but nothing was built, so add_body must log and leave the
    // world's count at 1.
    hollow.set_state(ae::BODY_CREATED);
    ae::test::LogCapture log;
    world.add_body(&hollow);
    EXPECT_TRUE(log.contains("has no Bullet object to add"));
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 1);
}

TEST_F(PhysicsComponentTest, AWorldGoneFirstLeavesBodiesThatCanStillBeFreed) {
    make_world();
    ae::Entity* anchor = add_body("anchor", glm::vec3(0.0f), box_settings("static", ARVec3(1, 1, 1)));
    ae::Entity* box = add_body("box", glm::vec3(0.0f, 2.0f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    host.world->add_point_constraint(body_of(box), body_of(anchor), ARVec3(0, -1, 0), ARVec3(0, 1, 0));
    run_frames(2);
    // The world goes before the entities that hold its bodies and constraint; the test passes if
    // freeing them afterwards does not crash.
    host.world.reset();
    entities.clear();
}

// An entity destroyed while its body simulates, without leaving its scene first: the world must
// not sync the freed component at the next step.
TEST_F(PhysicsComponentTest, AnEntityDestroyedWhileSimulatingLeavesTheWorldsList) {
    ae::ARPhysicsWorld& world = make_world();
    add_body("box", glm::vec3(0.0f, 2.0f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    run_frames(2);
    ASSERT_EQ(world.get_physics_components().size(), 1u);
    // The entity is destroyed without mark_removed, and the world's list and Bullet objects must
    // be empty at once, before the next step.
    entities.clear();
    EXPECT_TRUE(world.get_physics_components().empty());
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 0);
    run_frames(2);
}

// The body entered the world of the scene current then; another scene is current when its entity
// is removed. The world it is in must let it go.
TEST_F(PhysicsComponentTest, RemovalLeavesTheWorldTheBodyIsInNotTheCurrentOne) {
    make_world();
    // A second make_world replaces host.world, so this shared pointer keeps the first world alive
    // for the checks.
    std::shared_ptr<ae::ARPhysicsWorld> first = host.world;
    ae::Entity* box = add_body("box", glm::vec3(0.0f, 2.0f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    make_world();
    box->mark_removed();
    EXPECT_TRUE(first->get_physics_components().empty());
    EXPECT_EQ(first->get_bt_world()->getNumCollisionObjects(), 0);
    EXPECT_EQ(body_of(box)->get_world(), nullptr);
    // The step shows the first world holds nothing of the removed box.
    first->step_simulation(16.67f);
}

// Scenes delete removed entities on the IO thread while the render thread steps the world: once
// marked removed, an entity's physics holds nothing of the world for that deletion to touch.
TEST_F(PhysicsComponentTest, AMarkedEntityIsDeletedOnAnotherThreadWhileTheWorldSteps) {
    ae::ARPhysicsWorld& world = make_world();
    add_ground();
    add_body("box", glm::vec3(0.0f, 2.0f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    auto parent = std::make_unique<ae::Entity>("parent");
    // The child is created with new and handed to the parent's binding, so deleting the parent
    // deletes it. With the ground and the box it makes three components.
    auto* child = new ae::Entity("child");
    parent->ensure_binding()->add_child(child);
    auto* component = static_cast<ae::PhysicsComponent*>(child->add_component(ae::COMPONENT_PHYSICS));
    component->configure(box_settings("dynamic", ARVec3(1, 1, 1)), -1);
    component->update(0.0f);
    run_frames(2);
    ASSERT_EQ(world.get_physics_components().size(), 3u);
    parent->mark_removed();
    // mark_removed drops the child's component from the world at once, before any deletion.
    EXPECT_EQ(world.get_physics_components().size(), 2u);
    std::atomic<bool> deleted{false};
    std::thread io([&] {
        parent.reset();
        deleted = true;
    });
    while (!deleted) world.step_simulation(16.67f);
    io.join();
    run_frames(2);
    // The ground and the box remain.
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 2);
}

}  // namespace
