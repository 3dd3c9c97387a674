/*
 * Tests how a node builds and exposes its physics body. The fixture puts a zero-gravity physics
 * world on the host before any body exists. Each box helper entity gets a transform and a box
 * mesh, and create_physics_body then makes one physics component whose body enters that world. The
 * tests cover three things: a repeated create request, the default shape scale, and property keys
 * that are routed either to the component ("physics/...") or to the body ("physics_body/...").
 * Teardown destroys the scene's entities while the world is still alive.
 */
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/base/bridge/map_data.h"
#include "engine/physics/ar_physics_body.h"
#include "engine/physics/physics_component.h"
#include "engine/system/world/component_type.h"
#include "node_fixture.h"
#include "support/box_mesh.h"

namespace ae::test {
namespace {

class NodePhysicsTest : public NodeTest {
protected:
    // Gravity is zeroed before init, so a body's velocity comes only from the impulses the tests
    // apply.
    NodePhysicsTest() {
        host.world = std::make_shared<ARPhysicsWorld>();
        host.world->set_gravity(0, 0, 0);
        host.world->init();
    }
    ~NodePhysicsTest() override {
        // Bodies leave the world as their entities go with the scene; the world goes last.
        scene.destroy_entity(scene.get_root_entity());
    }

    // A box of half extent 10 with a transform.
    Entity* box(const char* name) {
        Entity* entity = add(name);
        entity->add_component(COMPONENT_TRANSFORM);
        give_box_mesh(*entity, glm::vec3(-10), glm::vec3(10));
        return entity;
    }
    // Each comparison adds 0 or 1, so the result is the number of physics components on the
    // entity.
    static int physics_components(const Entity* entity) {
        int count = 0;
        for (const BaseComponent* component : entity->get_components()) count += component->get_type_id() == COMPONENT_PHYSICS;
        return count;
    }
    // The static_cast is correct only for bodies created with the "box" shape. The extents include
    // Bullet's collision margin, which is why the tests compare bodies with each other rather than
    // with 10.
    static btVector3 half_extents(ARNode* node) {
        auto* shape = static_cast<const btBoxShape*>(node->get_physics_body()->get_rigid_body()->getCollisionShape());
        return shape->getHalfExtentsWithMargin();
    }
};

// The second request asks for a static sphere with other values, yet the entity keeps one
// component, the same body, and the first mass, restitution and friction.
TEST_F(NodePhysicsTest, ASecondBodyRequestKeepsTheFirstComponentAndItsSettings) {
    ARNode* n = node(box("box"));
    EXPECT_EQ(n->get_physics_body(), nullptr);
    n->create_physics_body("dynamic", "box", 2.0f, 0.5f, 0.25f);
    ARPhysicsBody* body = n->get_physics_body();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->get_rigid_body(), nullptr) << "built and entered into the current scene's world";
    n->create_physics_body("static", "sphere", 9.0f, 0.0f, 0.0f, 3.0f);
    EXPECT_EQ(physics_components(n->get_entity()), 1);
    EXPECT_EQ(n->get_physics_body(), body);
    EXPECT_FLOAT_EQ(body->get_mass(), 2.0f);
    EXPECT_FLOAT_EQ(body->get_restitution(), 0.5f);
    EXPECT_FLOAT_EQ(body->get_friction(), 0.25f);
}

// Leaving out the scale gives the same extents as passing 1. Passing 2 doubles the x half extent.
TEST_F(NodePhysicsTest, TheShapeScaleIsOneUnlessGiven) {
    ARNode* plain = node(box("plain"));
    ARNode* one = node(box("one"));
    ARNode* doubled = node(box("doubled"));
    plain->create_physics_body("static", "box", 0.0f, 0.0f, 0.0f);
    one->create_physics_body("static", "box", 0.0f, 0.0f, 0.0f, 1.0f);
    doubled->create_physics_body("static", "box", 0.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_EQ(half_extents(plain), half_extents(one));
    EXPECT_FLOAT_EQ(half_extents(doubled).x(), 2.0f * half_extents(one).x());
}

// Keys under "physics/" are read and written on the component. Keys under "physics_body/" go to
// the body, and the key names are used exactly as spelled.
TEST_F(NodePhysicsTest, PhysicsKeysReachTheComponentAndTheBody) {
    ARNode* n = node(box("box"));
    n->create_physics_body("dynamic", "box", 2.0f, 0.0f, 0.0f);
    auto* component = static_cast<PhysicsComponent*>(n->get_entity()->find_component(COMPONENT_PHYSICS));
    n->set_property_bool("physics/sync_physics_rotation", false);
    EXPECT_FALSE(component->sync_physics_rotation);
    EXPECT_FALSE(n->get_property_bool("physics/sync_physics_rotation"));
    // The component reports itself enabled as soon as the body is created.
    EXPECT_TRUE(n->get_property_bool("physics/enabled"));
    // With zero gravity and no step in between, the only velocity the body has is the one this
    // impulse gives it.
    n->set_property_vec3("physics_body/impluse", ARVec3(0.0f, 2.0f, 0.0f));
    const ARVec3 velocity = n->get_property_vec3("physics_body/linear_velocity");
    EXPECT_FLOAT_EQ(velocity.y, 1.0f) << "an impulse of 2 on a mass of 2";
    EXPECT_FLOAT_EQ(n->get_physics_body()->get_property_vec3("impluse").y, 2.0f);
}

}  // namespace
}  // namespace ae::test
