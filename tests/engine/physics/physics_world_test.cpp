/*
 * Exercises ARPhysicsWorld on its own and with bodies. The step it uses is the mean of the last
 * ten frame intervals, with the window starting at nine sixtieths of a second. Gravity reaches
 * both the rigid and soft worlds, and non-finite or out-of-range settings are refused. Constraints
 * are queued and reach Bullet only at the next step. Dropped boxes and bouncing balls check that
 * the settled physics moves the entity.
 */
#include "engine/physics/ar_physics_world.h"

#include <gtest/gtest.h>

#include <cmath>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/utils/timer.h"
#include "physics_test_host.h"
#include "support/test_support.h"

namespace {

using ae::ARVec2;
using ae::ARVec3;
using ae::test::box_settings;

class PhysicsWorldTest : public ae::test::PhysicsTest {};

TEST_F(PhysicsWorldTest, TheFirstStepAveragesNineSixtiethsWithTheNewFrame) {
    ae::ARPhysicsWorld& world = make_world();
    world.step_simulation(33.0f);
    // Worked number: (9 × 0.016666668 + 0.033) / 10 ≈ 0.0183 seconds.
    const float expected = static_cast<float>((9 * 0.016666668f + static_cast<float>(33.0 * 0.001)) / 10);
    EXPECT_FLOAT_EQ(world.get_last_time_step(), expected);
}

// Bullet calls the internal tick callback once per sub-step, so this counts the sub-steps of one
// step.
int g_sub_steps = 0;
void count_sub_step(btDynamicsWorld*, btScalar) { ++g_sub_steps; }

TEST_F(PhysicsWorldTest, ALongFrameStretchesTenStepsAndEachRunsAtMostTheSubStepLimit) {
    ae::ARPhysicsWorld& world = make_world();
    world.get_bt_world()->setInternalTickCallback(&count_sub_step);
    world.set_property_int("max_simulation_step", 3);
    world.step_simulation(1000.0f);
    // A one-second frame enters the window: (9 × 1/60 + 1.0) / 10 = 0.115.
    EXPECT_NEAR(world.get_last_time_step(), 0.115f, 1e-4f);
    for (int frame = 0; frame < 9; ++frame) {
        g_sub_steps = 0;
        world.step_simulation(16.0f);
        // Each 16 ms frame pushes out one of the first sixtieths, but the one-second interval
        // stays in the window for these nine frames, so the mean stays above 0.1.
        EXPECT_GT(world.get_last_time_step(), 0.1f) << "frame " << frame;
        // However long the averaged step, the sub-step count stays between one and the limit of 3
        // set above.
        EXPECT_LE(g_sub_steps, 3);
        EXPECT_GE(g_sub_steps, 1);
    }
    // The tenth new interval pushes the one-second frame out of the window.
    world.step_simulation(16.0f);
    EXPECT_LT(world.get_last_time_step(), 0.1f) << "the long frame has left the window";
}

TEST_F(PhysicsWorldTest, GravitySetLaterReachesRigidAndSoftWorlds) {
    ae::ARPhysicsWorld& world = make_world(ARVec3());
    world.set_property_vec3("gravity", ARVec3(0.0f, -3.0f, 1.0f));
    EXPECT_FLOAT_EQ(world.get_bt_world()->getGravity().y(), -3.0f);
    EXPECT_FLOAT_EQ(world.get_soft_body_world_info()->m_gravity.z(), 1.0f);
    // The soft world's gravity keeps zero in its fourth component.
    EXPECT_FLOAT_EQ(world.get_soft_body_world_info()->m_gravity.w(), 0.0f);
    ae::test::LogCapture log;
    world.set_property_vec3("gravity", ARVec3(0.0f, NAN, 0.0f));
    EXPECT_TRUE(log.contains("gravity refused"));
    EXPECT_FLOAT_EQ(world.get_bt_world()->getGravity().y(), -3.0f);
    const float step = world.get_last_time_step();
    // A NaN or negative interval is ignored, so the last step stays as it was.
    world.step_simulation(NAN);
    world.step_simulation(-5.0f);
    EXPECT_EQ(world.get_last_time_step(), step) << "an interval that is no time does not enter the window";
    world.set_property_int("max_simulation_step", 100000);
    EXPECT_TRUE(log.contains("max_simulation_step 100000 refused"));
    // A refused limit leaves the value of 4 the world already had.
    EXPECT_EQ(world.get_max_simulation_step(), 4);
}

TEST_F(PhysicsWorldTest, ConstraintsReachBulletAtTheNextStepOnly) {
    ae::ARPhysicsWorld& world = make_world(ARVec3());
    ae::Entity* box = add_body("box", glm::vec3(0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    const int first = world.add_point_constraint(body_of(box), ARVec3(0.0f, 0.5f, 0.0f));
    const int second = world.add_point_constraint(body_of(box), ARVec3(0.0f, -0.5f, 0.0f));
    EXPECT_EQ(second, first + 1) << "nothing else drew an id in between";
    // Adding a constraint only queues it, so Bullet has none until the next step.
    EXPECT_EQ(world.get_bt_world()->getNumConstraints(), 0);
    // Removing a constraint that is still queued cancels it, so it never enters Bullet.
    world.remove_constraint(second);
    world.step_simulation(16.0f);
    EXPECT_EQ(world.get_bt_world()->getNumConstraints(), 1) << "the one removed before the step never entered";
    EXPECT_EQ(world.get_constraint_count(), 1u);
    // Constraint ids come from the same counter as Timer::next_id, so a fresh draw is past every
    // id handed out.
    EXPECT_GT(ae::Timer::next_id(), second) << "ids are not reused";
    world.remove_constraint(first);
    // Removal is also deferred: Bullet keeps the constraint until the next step.
    EXPECT_EQ(world.get_bt_world()->getNumConstraints(), 1);
    world.step_simulation(16.0f);
    EXPECT_EQ(world.get_bt_world()->getNumConstraints(), 0);
    EXPECT_EQ(world.get_constraint_count(), 0u);
}

TEST_F(PhysicsWorldTest, APointConstraintHoldsItsPivot) {
    ae::ARPhysicsWorld& world = make_world();
    // The box's centre is at (0, 2, 0), so its top corner starts in world space at (0.5, 2.5,
    // 0.5).
    ae::Entity* box = add_body("box", glm::vec3(0.0f, 2.0f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    // Pivot at the box's top corner: the box swings about the corner, which stays in place.
    const ARVec3 pivot(0.5f, 0.5f, 0.5f);
    ASSERT_GE(world.add_point_constraint(body_of(box), pivot), 0);
    body_of(box)->set_property_vec3("linear_velocity", ARVec3(1.0f, 0.0f, 0.0f));
    for (int frame = 0; frame < 120; ++frame) {
        run_frames(1);
        const btTransform& pose = body_of(box)->get_rigid_body()->getWorldTransform();
        // The pivot is in the body's own frame, so mapping it through the current pose gives the
        // corner's world position. The constraint must keep that within 0.01 of where it started,
        // despite gravity and the push along X.
        const btVector3 corner = pose * btVector3(pivot.x, pivot.y, pivot.z);
        ASSERT_NEAR(corner.distance(btVector3(0.5f, 2.5f, 0.5f)), 0.0f, 0.01f) << "frame " << frame;
    }
}

TEST_F(PhysicsWorldTest, ConstraintsNeedARigidBodyAndASliderAnAxis) {
    ae::ARPhysicsWorld& world = make_world(ARVec3());
    // A body that was never built has no rigid body, so every constraint on it is refused.
    ae::ARPhysicsBody unbuilt;
    ae::test::LogCapture log;
    EXPECT_EQ(world.add_point_constraint(&unbuilt, ARVec3()), -1);
    EXPECT_EQ(world.add_hinge_constraint(&unbuilt, ARVec3(), ARVec3(0, 1, 0), ARVec2(-1, 1)), -1);
    EXPECT_TRUE(log.contains("needs a built rigid body"));
    ae::Entity* box = add_body("box", glm::vec3(0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    EXPECT_EQ(world.add_slider_constraint(body_of(box), ARVec3(), ARVec3(), ARVec2(-1, 1)), -1);
    EXPECT_TRUE(log.contains("zero axis"));
    EXPECT_EQ(world.add_point_constraint(body_of(box), ARVec3(NAN, 0, 0)), -1);
    EXPECT_EQ(world.add_hinge_constraint(body_of(box), ARVec3(), ARVec3(0, 1, 0), ARVec2(-INFINITY, 1)), -1);
    EXPECT_TRUE(log.contains("a vector is not finite"));
    // None of the refused calls left a constraint behind.
    EXPECT_EQ(world.get_constraint_count(), 0u);
}

// The slider's frame turns X onto the axis; the axis -X has no arc to turn about and gets a half turn.
TEST_F(PhysicsWorldTest, ASliderFrameTurnsXOntoItsAxis) {
    ae::ARPhysicsWorld& world = make_world(ARVec3());
    ae::Entity* box = add_body("box", glm::vec3(0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    // (0, 2, 0) is normalised to +Y. +X needs no turn. (1, 1, 0) normalises to about 0.7071 on X
    // and Y.
    for (const ARVec3& axis : {ARVec3(0, 2, 0), ARVec3(-1, 0, 0), ARVec3(1, 0, 0), ARVec3(1, 1, 0)}) {
        ASSERT_GE(world.add_slider_constraint(body_of(box), ARVec3(), axis, ARVec2(-1, 1)), 0);
    }
    world.step_simulation(16.0f);
    const ARVec3 expected[] = {ARVec3(0, 1, 0), ARVec3(-1, 0, 0), ARVec3(1, 0, 0), ARVec3(0.70710678f, 0.70710678f, 0)};
    ASSERT_EQ(world.get_bt_world()->getNumConstraints(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* slider = static_cast<btSliderConstraint*>(world.get_bt_world()->getConstraint(i));
        // Column 0 of frame B's basis is where the slider's X axis points.
        const btVector3 x = slider->getFrameOffsetB().getBasis().getColumn(0);
        EXPECT_NEAR(x.x(), expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(x.y(), expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(x.z(), expected[i].z, 1e-5f) << i;
    }
}

TEST_F(PhysicsWorldTest, ADroppedBoxComesToRestOnTheGround) {
    make_world();
    add_ground();
    ae::Entity* box = add_body("box", glm::vec3(0.0f, 5.0f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    run_frames(180);
    const btRigidBody* rigid = body_of(box)->get_rigid_body();
    // The box is 1 unit tall and the ground's top is at y = 0, so at rest its centre is near 0.5,
    // it has stopped moving and it has not tipped.
    EXPECT_NEAR(rigid->getWorldTransform().getOrigin().y(), 0.5f, 0.02f);
    EXPECT_LT(rigid->getLinearVelocity().length(), 0.05f);
    EXPECT_LT(rigid->getWorldTransform().getRotation().getAngle(), 0.001f);
    // The component copies the body's pose back into the entity.
    EXPECT_NEAR(box->get_world_matrix()[3].y, 0.5f, 0.02f) << "the entity is carried with its body";
    EXPECT_NEAR(glm::angle(box->get_world_rotation()), 0.0f, 0.002f);
}

// A ball dropped with its bottom 2.5 units above the ground: how high it climbs after the first
// bounce, read from the physics, not from a recorded trajectory.
TEST_F(PhysicsWorldTest, ABallBouncesByTheRestitutionOfBoth) {
    struct Case {
        float ball;
        float ground;
        bool rises_above_half;
    };
    const Case cases[] = {{0.9f, 0.9f, true}, {0.0f, 0.9f, false}, {0.9f, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ball " << c.ball << " ground " << c.ground);
        // Entities are cleared before make_world replaces the world, so their bodies leave the old
        // world first.
        entities.clear();
        make_world();
        add_ground(c.ground);
        ae::MapData settings = ae::test::body_settings("dynamic", "sphere");
        settings.put_float("sphere_radius", 0.5f);
        settings.put_float("restitution", c.ball);
        // The centre starts at 3 with radius 0.5, so the bottom starts 2.5 units up; half that
        // drop is 1.25.
        ae::Entity* ball = add_body("ball", glm::vec3(0.0f, 3.0f, 0.0f), settings);
        const btRigidBody* rigid = body_of(ball)->get_rigid_body();
        bool bounced = false;
        float highest = 0.0f;
        for (int frame = 0; frame < 180; ++frame) {
            const float falling = rigid->getLinearVelocity().y();
            run_frames(1);
            // A bounce is the first frame on which the vertical velocity turns from falling to
            // zero or rising.
            if (falling < 0.0f && rigid->getLinearVelocity().y() >= 0.0f) bounced = true;
            // From the bounce on, this tracks the ball's lowest point, its centre minus the
            // radius.
            if (bounced) highest = std::max(highest, rigid->getWorldTransform().getOrigin().y() - 0.5f);
        }
        ASSERT_TRUE(bounced);
        // Only 0.9 on both sides lifts the ball past half its drop; a zero on either side keeps it
        // within 0.01 of the ground.
        if (c.rises_above_half) {
            EXPECT_GT(highest, 1.25f);
        } else {
            EXPECT_LT(highest, 0.01f);
        }
    }
}

}  // namespace
