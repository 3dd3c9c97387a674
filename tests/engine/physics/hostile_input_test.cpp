// What cases and scripts may hand physics that it must survive: values that are not finite, finite
// but absurd masses and impulses, an entity scaled to nothing. (Parts whose bytes disagree with their
// counts and a very large hull are in the shape tests.)
#include "engine/physics/ar_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <btBulletDynamicsCommon.h>

#include "engine/base/math/ar_mat44.h"
#include "physics_test_host.h"
#include "support/test_support.h"

namespace {

using ae::ARVec3;
using ae::test::box_settings;
using ae::test::expect_vec3;

class HostileInputTest : public ae::test::PhysicsTest {};

// Values from scripts that Bullet cannot take are refused with a line naming the key; the body
// keeps what it had.
TEST_F(HostileInputTest, NonFiniteValuesAreRefusedByKey) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* key;
        void (*set)(ae::ARPhysicsBody&, float);
        float (*get)(ae::ARPhysicsBody&);
    };
    const Case cases[] = {
        {"mass", [](ae::ARPhysicsBody& b, float v) { b.set_mass(v); },
         [](ae::ARPhysicsBody& b) { return b.get_mass(); }},
        {"friction", [](ae::ARPhysicsBody& b, float v) { b.set_friction(v); },
         [](ae::ARPhysicsBody& b) { return b.get_friction(); }},
        {"restitution", [](ae::ARPhysicsBody& b, float v) { b.set_restitution(v); },
         [](ae::ARPhysicsBody& b) { return b.get_restitution(); }},
        {"linear_sleeping_threshold",
         [](ae::ARPhysicsBody& b, float v) { b.set_property_float("linear_sleeping_threshold", v); },
         [](ae::ARPhysicsBody& b) { return b.get_property_float("linear_sleeping_threshold"); }},
    };
    for (const Case& c : cases) {
        for (float bad : {nan, inf, -inf}) {
            ae::ARPhysicsBody body;
            c.set(body, 0.5f);
            ae::test::LogCapture log;
            c.set(body, bad);
            EXPECT_TRUE(log.contains(std::string(c.key) + " refused")) << c.key << " " << bad;
            EXPECT_EQ(c.get(body), 0.5f) << c.key;
        }
    }
    for (const char* key : {"force", "impluse", "torque", "torque_impluse", "linear_velocity", "angular_velocity",
                            "linear_factor", "angular_factor", "gravity"}) {
        for (float bad : {nan, inf}) {
            ae::ARPhysicsBody body;
            body.set_property_vec3(key, ARVec3(0.25f, 0.5f, 0.75f));
            ae::test::LogCapture log;
            body.set_property_vec3(key, ARVec3(0.0f, bad, 0.0f));
            EXPECT_TRUE(log.contains(std::string(key) + " refused")) << key;
            expect_vec3(body.get_property_vec3(key), ARVec3(0.25f, 0.5f, 0.75f));
        }
    }
}

bool finite_matrix(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) return false;
        }
    }
    return true;
}

// Finite but absurd values must not crash, hang or put a non-finite matrix on an entity.
TEST_F(HostileInputTest, HugeMassesAndImpulsesRunWithoutPoisoningEntities) {
    make_world();
    add_ground();
    ae::Entity* light = add_body("light", glm::vec3(0.0f, 0.5f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1), 1.0f));
    ae::Entity* heavy = add_body("heavy", glm::vec3(0.0f, 1.6f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1), 1e30f));
    ae::Entity* thrown =
        add_body("thrown", glm::vec3(3.0f, 0.5f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1), 1.0f));
    body_of(thrown)->set_property_vec3("impluse", ARVec3(0.0f, 1e30f, 0.0f));
    run_frames(60);
    for (ae::Entity* entity : {light, heavy, thrown}) {
        EXPECT_TRUE(finite_matrix(entity->get_world_matrix())) << entity->get_name();
    }
}

// A zero scale must not reach Bullet's shape; once the entity is back at 1 the body follows it.
TEST_F(HostileInputTest, AnEntityScaledToZeroIsFollowedAgainAtOne) {
    make_world(ARVec3());
    ae::Entity* box = add_body("box", glm::vec3(0.0f), box_settings("kinematic", ARVec3(1, 1, 1)));
    btCollisionShape* shape = body_of(box)->get_bt_shape();
    box->set_world_matrix(glm::scale(glm::mat4(1.0f), glm::vec3(0.0f)));
    run_frames(3);
    EXPECT_NE(shape->getLocalScaling().x(), 0.0f);
    EXPECT_TRUE(std::isfinite(body_of(box)->get_motion_position().x));
    box->set_world_matrix(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 2.0f, 0.0f)), glm::vec3(2.0f)));
    run_frames(1);
    EXPECT_FLOAT_EQ(shape->getLocalScaling().x(), 2.0f);
    EXPECT_NEAR(body_of(box)->get_motion_position().y, 2.0f, 1e-5f);
}

}  // namespace
