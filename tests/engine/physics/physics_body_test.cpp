/*
 * Checks ARPhysicsBody both alone and in a world through the shared PhysicsTest fixture. The cases
 * are how a given mass follows the physics type, when an impulse set outside the world acts, that
 * a force keeps acting frame after frame, and whether keys read stored or live values before and
 * after the Bullet body exists. A final case checks that a kinematic body's pose comes from its
 * entity.
 */
#include "engine/physics/ar_physics_body.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include "engine/base/math/ar_mat44.h"
#include "physics_test_host.h"

namespace {

using ae::ARVec3;
using ae::test::box_settings;
using ae::test::expect_vec3;

class PhysicsBodyTest : public ae::test::PhysicsTest {};

TEST_F(PhysicsBodyTest, MassFollowsThePhysicsType) {
    struct Case {
        ae::PhysicsType type;
        float given;
        float mass;
    };
    // A dynamic mass of 0 or below reads back as 1, while kinematic and static read 0 whatever is
    // given. The inverse is 0 for a zero mass, else 1 / m, so 2.5 gives 0.4.
    const Case cases[] = {
        {ae::DYNAMIC, 0.0f, 1.0f},   {ae::DYNAMIC, -3.0f, 1.0f}, {ae::DYNAMIC, 2.5f, 2.5f},
        {ae::KINEMATIC, 5.0f, 0.0f}, {ae::STATIC, 5.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ae::ARPhysicsBody body;
        body.set_physics_type(c.type);
        body.set_mass(c.given);
        EXPECT_FLOAT_EQ(body.get_mass(), c.mass) << "type " << c.type << " given " << c.given;
        EXPECT_FLOAT_EQ(body.get_inverse_mass(), c.mass == 0.0f ? 0.0f : 1.0f / c.mass);
    }
    ae::ARPhysicsBody body;
    // A negative friction is clamped to 0.
    body.set_friction(-1.0f);
    EXPECT_FLOAT_EQ(body.get_friction(), 0.0f);
}

TEST_F(PhysicsBodyTest, AnImpulseSetBeforeEntryActsOnceAtTheFirstStep) {
    make_world(ARVec3());
    ae::Entity* box = add_body("box", glm::vec3(0.0f), box_settings("dynamic", ARVec3(1, 1, 1), 2.0f));
    ae::ARPhysicsBody* body = body_of(box);
    // Out of the world again, so the impulse waits for the next entry.
    component_of(box)->enabled = false;
    // This frame takes the body out of the world; the assert guards that before the impulse is
    // set.
    run_frames(1);
    ASSERT_NE(body->get_state(), ae::IN_WORLD);
    body->set_property_vec3("impluse", ARVec3(0.0f, 2.0f, 0.0f));
    component_of(box)->enabled = true;
    run_frames(1);
    // An impulse of 2 on a mass of 2 gives 1 unit per second. Three more frames leave it at 1, so
    // the impulse acted only once, yet the key still reads 2.
    expect_vec3(body->get_property_vec3("linear_velocity"), ARVec3(0.0f, 1.0f, 0.0f));
    run_frames(3);
    expect_vec3(body->get_property_vec3("linear_velocity"), ARVec3(0.0f, 1.0f, 0.0f));
    expect_vec3(body->get_property_vec3("impluse"), ARVec3(0.0f, 2.0f, 0.0f));
    // Set again while in the world, it acts at once.
    body->set_property_vec3("impluse", ARVec3(0.0f, 2.0f, 0.0f));
    // No frame is run here: the impulse went straight to the Bullet body, adding 1 for a total of
    // 2.
    expect_vec3(body->get_property_vec3("linear_velocity"), ARVec3(0.0f, 2.0f, 0.0f));
}

TEST_F(PhysicsBodyTest, AForceReadsBackAsSetAndKeepsActing) {
    make_world(ARVec3());
    ae::Entity* box = add_body("box", glm::vec3(0.0f), box_settings("dynamic", ARVec3(1, 1, 1), 1.0f));
    ae::ARPhysicsBody* body = body_of(box);
    body->set_property_vec3("force", ARVec3(6.0f, 0.0f, 0.0f));
    run_frames(1);
    const float first = body->get_property_vec3("linear_velocity").x;
    run_frames(9);
    expect_vec3(body->get_property_vec3("force"), ARVec3(6.0f, 0.0f, 0.0f));
    // v = F / m * t, t a whole number of fixed sub-steps.
    EXPECT_GT(first, 0.0f);
    // The tolerance is 5% of the expected ten-frame velocity; `first` > 0 keeps it positive.
    EXPECT_NEAR(body->get_property_vec3("linear_velocity").x, 10.0f * first, 0.05f * first * 10.0f);
}

TEST_F(PhysicsBodyTest, KeysReadStoredValuesBeforeTheBulletBodyAndLiveOnesAfter) {
    ae::ARPhysicsBody body;
    // With no Bullet body the key stores the value and reads it back.
    body.set_property_vec3("linear_velocity", ARVec3(1.0f, 2.0f, 3.0f));
    expect_vec3(body.get_property_vec3("linear_velocity"), ARVec3(1.0f, 2.0f, 3.0f));
    // Before a Bullet body exists the matrix reads all zero, w.w included, not identity.
    const ae::ARMat44 zero = body.get_property_mat44("world_transform");
    EXPECT_EQ(zero.w.w, 0.0f);
    EXPECT_EQ(zero.x.x, 0.0f);

    make_world(ARVec3());
    ae::Entity* box = add_body("box", glm::vec3(1.0f, 2.0f, 3.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    ae::ARPhysicsBody* live = body_of(box);
    // This is written on the Bullet body directly; the key must read that live value, not the one
    // stored before.
    live->get_rigid_body()->setLinearVelocity(btVector3(0.0f, 0.0f, 7.0f));
    expect_vec3(live->get_property_vec3("linear_velocity"), ARVec3(0.0f, 0.0f, 7.0f));
    const ae::ARMat44 pose = live->get_property_mat44("world_transform");
    EXPECT_FLOAT_EQ(pose.w.y, 2.0f);
    EXPECT_FLOAT_EQ(pose.w.w, 1.0f);
    expect_vec3(live->get_property_vec3("bt_world_position"), ARVec3(1.0f, 2.0f, 3.0f));
}

// A kinematic body's pose comes from its entity; the box resting on it must be carried up.
TEST_F(PhysicsBodyTest, ABoxRidesAKinematicPlatformUp) {
    make_world();
    ae::Entity* platform =
        add_body("platform", glm::vec3(0.0f, -0.5f, 0.0f), box_settings("kinematic", ARVec3(4.0f, 1.0f, 4.0f)));
    ae::Entity* box = add_body("box", glm::vec3(0.0f, 0.5f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
    run_frames(30);
    const float start = box->get_world_matrix()[3].y;
    for (int frame = 1; frame <= 60; ++frame) {
        // Each frame raises the platform 1/60, so its centre is at 0.5 after frame 60, 1 above
        // where it began.
        platform->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.5f + frame / 60.0f, 0.0f)));
        run_frames(1);
    }
    run_frames(30);
    EXPECT_NEAR(box->get_world_matrix()[3].y, start + 1.0f, 0.05f);
    EXPECT_NEAR(body_of(platform)->get_motion_position().y, 0.5f, 1e-4f) << "the motion state moved too";
}

}  // namespace
