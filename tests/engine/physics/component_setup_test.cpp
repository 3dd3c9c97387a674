// How the physics component sizes and places its body from its settings and its entity, and how
// the body moves through its life.
#include "engine/physics/physics_component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/system/world/binding_component.h"
#include "fake_models.h"
#include "support/box_mesh.h"
#include "support/test_support.h"

namespace {

using ae::ARVec3;
using ae::test::body_settings;
using ae::test::box_settings;

class ComponentSetupTest : public ae::test::ModelPhysicsTest {
protected:
    // An entity at the origin whose mesh has the half extents `half`, configured by `settings`.
    ae::Entity* fitted(const glm::vec3& half, const ae::MapData& settings) {
        entities.push_back(std::make_unique<ae::Entity>("fitted"));
        ae::Entity* entity = entities.back().get();
        ae::test::give_box_mesh(*entity, -half, half);
        auto* component = static_cast<ae::PhysicsComponent*>(entity->add_component(ae::COMPONENT_PHYSICS));
        // Configuring alone builds the shape without any world, and the cases below check the
        // state right after this call.
        component->configure(settings, -1);
        return entity;
    }
};

// Settings with a shape and a scale but no size keys, so the shape is sized from the entity's
// mesh.
ae::MapData auto_fit(const std::string& shape, float scale = 1.0f) {
    ae::MapData settings;
    settings.put_string("physics_type", "dynamic");
    settings.put_string("shape_type", shape);
    settings.put_float("shape_scale", scale);
    return settings;
}

TEST_F(ComponentSetupTest, ShapesAreSizedFromTheMeshOrFromTheirSettings) {
    using Check = std::function<void(btCollisionShape*)>;
    auto box_of = [](const glm::vec3& half) -> Check {
        return [half](btCollisionShape* shape) {
            ASSERT_EQ(shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
            const btVector3 h = static_cast<btBoxShape*>(shape)->getHalfExtentsWithMargin();
            EXPECT_NEAR(h.x(), half.x, 1e-5f);
            EXPECT_NEAR(h.y(), half.y, 1e-5f);
            EXPECT_NEAR(h.z(), half.z, 1e-5f);
        };
    };
    ae::MapData explicit_box = body_settings("dynamic", "box");
    // box_length holds full edge lengths: (2, 4, 6) is expected back as half extents (1, 2, 3).
    explicit_box.put_vec3("box_length", ARVec3(2, 4, 6));
    ae::MapData odd_case = body_settings("dynamic", "Box");
    odd_case.put_vec3("box_length", ARVec3(2, 2, 2));
    ae::MapData cone = body_settings("dynamic", "cone");
    cone.put_float("cone_radius", 0.5f);
    cone.put_float("cone_height", 3.0f);
    // Each row pairs a mesh's half extents with settings and a check of the built shape. The
    // fitted sphere from half extents (1, 2, 0.5) at scale 0.5 must have radius 1, and the X
    // capsule from (3, 1, 2) has radius 2 and a cylinder part of length 6, twice the X half
    // extent. Explicit sizes ignore the mesh, a box with no lengths gets zero half extents, "Box"
    // is read as "box", and a plain cone has height 3 along Y.
    const struct {
        const char* what;
        glm::vec3 mesh_half;
        ae::MapData settings;
        Check check;
    } cases[] = {
        {"fitted sphere", {1, 2, 0.5f}, auto_fit("sphere", 0.5f),
         [](btCollisionShape* shape) {
             ASSERT_EQ(shape->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
             EXPECT_NEAR(static_cast<btSphereShape*>(shape)->getRadius(), 1.0f, 1e-5f);
         }},
        {"fitted capsule along X", {3, 1, 2}, auto_fit("capsule_x"),
         [](btCollisionShape* shape) {
             ASSERT_EQ(shape->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
             auto* capsule = static_cast<btCapsuleShape*>(shape);
             EXPECT_EQ(capsule->getUpAxis(), 0);
             EXPECT_NEAR(capsule->getRadius(), 2.0f, 1e-5f);
             EXPECT_NEAR(2 * capsule->getHalfHeight(), 6.0f, 1e-5f);
         }},
        {"box from its edge lengths", {5, 5, 5}, explicit_box, box_of({1, 2, 3})},
        {"box without lengths", {5, 5, 5}, body_settings("dynamic", "box"), box_of({0, 0, 0})},
        {"a name in other letter case", {5, 5, 5}, odd_case, box_of({1, 1, 1})},
        {"plain cone stands on Y", {5, 5, 5}, cone,
         [](btCollisionShape* shape) {
             ASSERT_EQ(shape->getShapeType(), CONE_SHAPE_PROXYTYPE);
             EXPECT_EQ(static_cast<btConeShape*>(shape)->getConeUpIndex(), 1);
             EXPECT_NEAR(static_cast<btConeShape*>(shape)->getHeight(), 3.0f, 1e-5f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ae::Entity* entity = fitted(c.mesh_half, c.settings);
        // Every case is SHAPE_READY after configure alone.
        ASSERT_EQ(body_of(entity)->get_state(), ae::SHAPE_READY);
        c.check(body_of(entity)->get_bt_shape());
    }
}

TEST_F(ComponentSetupTest, WithOnlyRotationSyncedTheEntityTurnsToTheBodyAndStaysPut) {
    make_world(ARVec3());
    ae::Entity* box = add_body("box", glm::vec3(1, 2, 3), box_settings("dynamic", ARVec3(1, 1, 1)));
    // With position syncing off, only the rotation goes from the body to the entity.
    component_of(box)->sync_physics_position = false;
    const glm::quat q = glm::angleAxis(0.6f, glm::normalize(glm::vec3(1, 2, 0.5f)));
    btTransform turned(btQuaternion(q.x, q.y, q.z, q.w), btVector3(7, 8, 9));
    // The body is turned and moved to (7, 8, 9) through its motion state, so it reports a new
    // rotation and position.
    body_of(box)->get_rigid_body()->getMotionState()->setWorldTransform(turned);
    component_of(box)->sync_after_step();
    const glm::quat now = box->get_world_rotation();
    // q and -q are the same rotation, so the dot product is compared by its absolute value; the
    // next check ties the x and w parts to q's proportion.
    EXPECT_NEAR(std::fabs(glm::dot(now, q)), 1.0f, 1e-5f);
    EXPECT_NEAR(now.x * q.w - now.w * q.x, 0.0f, 1e-5f);
    // The translation column still holds the entity's own (1, 2, 3), not the body's (7, 8, 9).
    EXPECT_EQ(glm::vec3(box->get_world_matrix()[3]), glm::vec3(1, 2, 3));
}

TEST_F(ComponentSetupTest, ABodyWaitsForAWorldAndAHiddenOneMayKeepSimulating) {
    ae::Entity* waiting = add_body("waiting", glm::vec3(0, 2, 0), box_settings("dynamic", ARVec3(1, 1, 1)), 4);
    // With no world yet the body is built but not added, and no kept call happens.
    component_of(waiting)->update(0.0f);
    EXPECT_EQ(body_of(waiting)->get_state(), ae::SHAPE_READY);
    EXPECT_TRUE(host.kept_calls.empty());
    ae::ARPhysicsWorld& world = make_world();
    ae::MapData settings = box_settings("dynamic", ARVec3(1, 1, 1));
    settings.put_int("exist_when_invisible", 1);
    // exist_when_invisible lets the hidden ghost join the world and be simulated.
    ae::Entity* ghost = add_body("ghost", glm::vec3(5, 2, 0), settings, 7);
    ghost->set_visible(false);
    run_frames(3);
    EXPECT_EQ(body_of(waiting)->get_state(), ae::IN_WORLD);
    EXPECT_EQ(body_of(ghost)->get_state(), ae::IN_WORLD);
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 2);
    // The ghost fell from y = 2, so it was simulated while hidden.
    EXPECT_LT(ghost->get_world_matrix()[3].y, 2.0f);
    // One kept call per body with the id given to add_body, the ghost's 7 before the waiting
    // body's 4.
    EXPECT_EQ(host.kept_calls, (std::vector<std::pair<int, int>>{{7, 1}, {4, 1}}));
}

// A hull gathers the vertices of every model of the subtree, each placed by its model transform,
// and puts the body at its "center_offset" rather than at the models' bounds.
TEST_F(ComponentSetupTest, AHullGathersTheModelsOfItsSubtree) {
    make_world(ARVec3());
    entities.push_back(std::make_unique<ae::Entity>("hull"));
    ae::Entity* entity = entities.back().get();
    // The entity is lifted to y = 3, a height the hull points do not include.
    entity->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 3, 0)));
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    ae::test::flat_grid(2, positions, indices);
    ae::test::FakePodModel* pod = ae::test::give_pod(*entity);
    pod->set_mesh(positions, 12, std::vector<uint16_t>(indices.begin(), indices.end()));
    auto* child = new ae::Entity("child");
    entity->ensure_binding()->add_child(child);
    ae::test::FakeGltfModel* gltf = ae::test::give_gltf(*child);
    // The gltf node "lifted" is raised by 1 on Y, and its model transform moves the child's
    // vertices.
    gltf->add_node("lifted", -1, glm::vec3(0, 1, 0));
    gltf->add_primitive(false, 0, positions, indices);
    ae::MapData settings = body_settings("dynamic", "convex_hull");
    settings.put_vec3("center_offset", ARVec3(0, 0.5f, 0));
    auto* component = static_cast<ae::PhysicsComponent*>(entity->add_component(ae::COMPONENT_PHYSICS));
    component->configure(settings, -1);
    component->update(0.0f);
    ASSERT_EQ(body_of(entity)->get_state(), ae::IN_WORLD);
    auto* hull = static_cast<btConvexHullShape*>(body_of(entity)->get_bt_shape());
    ASSERT_EQ(hull->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
    // One point a triangle corner: two triangles a model.
    ASSERT_EQ(hull->getNumPoints(), 12);
    float top = 0.0f;
    for (int i = 0; i < hull->getNumPoints(); ++i) top = std::max(top, hull->getUnscaledPoints()[i].y());
    // The top point at y = 1 comes from the lifted node, while the entity's own height of 3 stays
    // out of the points.
    EXPECT_FLOAT_EQ(top, 1.0f);
    // The body sits at the entity's y = 3 plus the center_offset of 0.5.
    EXPECT_NEAR(body_of(entity)->get_motion_position().y, 3.5f, 1e-5f);
}

}  // namespace
