// What cases and scripts may hand physics that it must survive: values that are not finite, finite
// but absurd masses and impulses, an entity scaled to nothing. (Parts whose bytes disagree with their
// counts and a very large hull are in the shape tests.)
#include "engine/physics/ar_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <BulletSoftBody/btSoftBody.h>
#include <btBulletDynamicsCommon.h>

#include "engine/base/math/ar_mat44.h"
#include "fake_models.h"
#include "support/test_support.h"

namespace {

using ae::ARVec3;
using ae::test::box_settings;
using ae::test::expect_vec3;

// The fixture comes from ModelPhysicsTest, so the fake POD and glTF factories are in the host's
// table before any test body runs. That is what lets give_gltf and add_soft_skeleton below get
// FakeGltfModel components.
class HostileInputTest : public ae::test::ModelPhysicsTest {};

// Settings and node keys that would reach Bullet's shapes, loops or allocations out of range: each
// refused with a line naming what was wrong, the body left unbuilt (or as it was), the frame going
// on. A corrected configure is then accepted.
TEST_F(HostileInputTest, SettingsAndNodeKeysOutOfRangeAreRefusedByName) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One world serves every case and the corrected body at the end, since each case adds its own
    // fresh entity to it through the fixture.
    make_world();
    // Each case has a label for SCOPED_TRACE, a substring the captured log must contain, and an
    // action. It also has the body state expected both right after the action and after one more
    // frame.
    struct Case {
        const char* what;
        const char* line;
        // Configures or changes a body of a fresh entity and returns the entity.
        std::function<ae::Entity*()> act;
        ae::PhysicsBodyState state;
    };
    // This returns a factory rather than an entity, so each body is only built when the loop calls
    // `act` inside that case's own LogCapture. box_length 1,1,1 is put first so that `key` is the
    // only bad value, and `key` also names the entity.
    auto configured = [this](const char* key, float value, const char* shape = "box") {
        return [=] {
            ae::MapData settings = ae::test::body_settings("dynamic", shape);
            settings.put_vec3("box_length", ARVec3(1, 1, 1));
            settings.put_float(key, value);
            return add_body(key, glm::vec3(0), settings);
        };
    };
    // Only `key` is put here, so in the box_length cases the bad vector is the only box_length the
    // settings carry.
    auto configured_vec3 = [this](const char* key, const ARVec3& value) {
        return [=] {
            ae::MapData settings = ae::test::body_settings("dynamic", "box");
            settings.put_vec3(key, value);
            return add_body(key, glm::vec3(0), settings);
        };
    };
    // This builds a 3 x 3 areal skeleton of 9 joints, 0.2 apart, below a root at y 3, and selects
    // node 1 before writing the bad vector. The body itself is valid, so these cases expect
    // IN_WORLD, and no node force may have been recorded.
    auto soft_node_key = [this](const char* key, const ARVec3& value) {
        return [=] {
            ae::Entity* e = ae::test::add_soft_skeleton(entities, "areal_skeleton", 9, 3, glm::vec3(0, 3, 0), 0.2f);
            body_of(e)->set_property_int("softbody_attribute/current_node_index", 1);
            body_of(e)->set_property_vec3(key, value);
            EXPECT_TRUE(body_of(e)->get_node_forces().empty());
            return e;
        };
    };
    // The sphere, cone and capsule cases switch shape type so that their own shape key is the one
    // read. cone_height gets -inf and expects the "not a finite value" line, not "is negative".
    const Case cases[] = {
        {"mass NaN", "\"mass\" is not a finite value", configured("mass", nan), ae::NONE},
        {"friction infinite", "\"friction\" is not a finite value", configured("friction", inf), ae::NONE},
        {"sphere radius NaN", "\"sphere_radius\" is not a finite value", configured("sphere_radius", nan, "sphere"),
         ae::NONE},
        {"cone height infinite", "\"cone_height\" is not a finite value", configured("cone_height", -inf, "cone"),
         ae::NONE},
        {"shape scale NaN", "\"shape_scale\" is not a finite value", configured("shape_scale", nan), ae::NONE},
        {"box length NaN", "\"box_length\" is not a finite value", configured_vec3("box_length", ARVec3(1, nan, 1)),
         ae::NONE},
        {"centre offset infinite", "\"center_offset\" is not a finite value",
         configured_vec3("center_offset", ARVec3(inf, 0, 0)), ae::NONE},
        {"negative shape scale", "\"shape_scale\" is negative", configured("shape_scale", -0.5f), ae::NONE},
        {"negative capsule radius", "\"capsule_radius\" is negative", configured("capsule_radius", -1.0f, "capsule"),
         ae::NONE},
        {"negative box length", "\"box_length\" is negative", configured_vec3("box_length", ARVec3(1, -2, 1)),
         ae::NONE},
        {"node force NaN", "softnode_attribute/delta_force refused",
         soft_node_key("softnode_attribute/delta_force", ARVec3(0, nan, 0)), ae::IN_WORLD},
        {"node velocity infinite", "softnode_attribute/velocity refused",
         soft_node_key("softnode_attribute/velocity", ARVec3(inf, 0, 0)), ae::IN_WORLD},
        {"soft body over 4096 nodes", "4097 nodes",
         [this] {
             // With per_row 1 every joint gets x offset 0 and y offset -k * 0.01. That makes a
             // column of 4097 joints, one more than the case's label allows.
             return ae::test::add_soft_skeleton(entities, "linear_skeleton", 4097, 1, glm::vec3(0), 0.01f);
         },
         ae::NONE},
        {"soft mesh without triangles", "no triangles",
         [this] {
             // add_primitive skips its memcpy on an empty index list, so the part has three
             // vertices and index_count 0. No node is added, so get_node(0) returns null for this
             // primitive.
             entities.push_back(std::make_unique<ae::Entity>("points"));
             ae::Entity* e = entities.back().get();
             ae::test::give_gltf(*e)->add_primitive(true, 0, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {});
             auto* component = static_cast<ae::PhysicsComponent*>(e->add_component(ae::COMPONENT_PHYSICS));
             // configure then update(0), as add_soft_skeleton does, so the refusal is logged
             // inside this case's capture.
             component->configure(ae::test::body_settings("dynamic_soft", "mesh"), -1);
             component->update(0.0f);
             return e;
         },
         ae::NONE},
        {"solver iterations", "softbody_attribute/piterations 100000 refused",
         [this] {
             ae::Entity* e = ae::test::add_soft_skeleton(entities, "areal_skeleton", 4, 2, glm::vec3(0, 3, 0), 0.2f);
             // The refused count leaves the solver at 1, the value the check on the next line
             // expects.
             body_of(e)->set_property_int("softbody_attribute/piterations", 100000);
             EXPECT_EQ(body_of(e)->get_soft_body()->m_cfg.piterations, 1);
             return e;
         },
         ae::IN_WORLD},
    };
    // A new LogCapture per case means only that case's lines are searched. The state is checked
    // again after a frame: a refused body must not be built by the step, and the in-world soft
    // bodies must stay in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ae::test::LogCapture log;
        ae::Entity* entity = c.act();
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_EQ(body_of(entity)->get_state(), c.state);
        run_frames(1);
        EXPECT_EQ(body_of(entity)->get_state(), c.state);
    }
    // A body refused at configuration takes a corrected one.
    ae::Entity* entity = configured("mass", nan)();
    component_of(entity)->configure(box_settings("dynamic", ARVec3(1, 1, 1)), -1);
    run_frames(1);
    EXPECT_EQ(body_of(entity)->get_state(), ae::IN_WORLD);
}

// Values from scripts that Bullet cannot take are refused with a line naming the key; the body
// keeps what it had.
TEST_F(HostileInputTest, NonFiniteValuesAreRefusedByKey) {
    // Each setter works on a bare ARPhysicsBody with no world. It is first given 0.5, then NaN,
    // +inf and -inf in turn, and after each the getter must still read 0.5.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* key;
        // These are plain function pointers, filled below by captureless lambdas, which convert to
        // them.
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
    // The keys are spelled as the body reads them, "impluse" included. Only y is bad and x, z stay
    // finite, so the whole stored vector must still read back as first set.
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

// glm indexes a matrix as m[column][row]; all 16 entries are tested.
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
    // The light box rests with its centre at 0.5 on the ground. The 1e30 box sits at 1.6, its
    // bottom 0.1 above the light box's top. The thrown box stands apart at x 3 and gets a 1e30
    // upward impulse.
    ae::Entity* light = add_body("light", glm::vec3(0.0f, 0.5f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1), 1.0f));
    ae::Entity* heavy = add_body("heavy", glm::vec3(0.0f, 1.6f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1), 1e30f));
    ae::Entity* thrown =
        add_body("thrown", glm::vec3(3.0f, 0.5f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1), 1.0f));
    body_of(thrown)->set_property_vec3("impluse", ARVec3(0.0f, 1e30f, 0.0f));
    run_frames(60);
    for (ae::Entity* entity : {light, heavy, thrown}) {
        // Only finiteness is checked, not where the boxes end up.
        EXPECT_TRUE(finite_matrix(entity->get_world_matrix())) << entity->get_name();
    }
}

// A zero scale must not reach Bullet's shape; once the entity is back at 1 the body follows it.
TEST_F(HostileInputTest, AnEntityScaledToZeroIsFollowedAgainAtOne) {
    make_world(ARVec3());
    ae::Entity* box = add_body("box", glm::vec3(0.0f), box_settings("kinematic", ARVec3(1, 1, 1)));
    // The same shape pointer is read after both rescales, so the body must rescale this shape in
    // place rather than replace it.
    btCollisionShape* shape = body_of(box)->get_bt_shape();
    box->set_world_matrix(glm::scale(glm::mat4(1.0f), glm::vec3(0.0f)));
    run_frames(3);
    // After the zero scale the shape's scaling must not be zero, and the motion state must hold a
    // finite position.
    EXPECT_NE(shape->getLocalScaling().x(), 0.0f);
    EXPECT_TRUE(std::isfinite(body_of(box)->get_motion_position().x));
    // Translate then scale puts the origin at y 2 with scale 2, so one frame must bring the
    // shape's scaling to 2 and the body to y 2.
    box->set_world_matrix(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 2.0f, 0.0f)), glm::vec3(2.0f)));
    run_frames(1);
    EXPECT_FLOAT_EQ(shape->getLocalScaling().x(), 2.0f);
    EXPECT_NEAR(body_of(box)->get_motion_position().y, 2.0f, 1e-5f);
}

}  // namespace
