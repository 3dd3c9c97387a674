/*
 * Checks that an ARScene creates its physics world once, keeping the first world and its gravity
 * on a second call. It also checks that the scene-side frame steps reach that same world.
 */
#include <gtest/gtest.h>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "engine/base/application/scene_side.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/warpper/ar_scene.h"

namespace {

TEST(ARScenePhysicsTest, TheFirstWorldAndItsGravityStay) {
    ae::ARScene scene;
    EXPECT_EQ(scene.get_physics_world(), nullptr);
    // Stepping and drawing with no world yet must not fail.
    scene.step_physics(16.0f);
    scene.draw_physics_debug();
    scene.create_physics_world(ae::ARVec3(0.0f, -9.8f, 0.0f));
    ae::ARPhysicsWorld* world = scene.get_physics_world();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->get_bt_world(), nullptr) << "a world scripts can reach is initialised";
    // A second call returns with the first world and its gravity of -9.8 still in place.
    scene.create_physics_world(ae::ARVec3(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(scene.get_physics_world(), world);
    EXPECT_FLOAT_EQ(world->get_bt_world()->getGravity().y(), -9.8f);
    scene.step_physics(33.0f);
    EXPECT_GT(world->get_last_time_step(), 0.0166f);
}

TEST(ARScenePhysicsTest, TheFrameStepsReachTheScenesWorld) {
    const ae::SceneFrameSteps& steps = ae::scene_side().frame;
    ae::ARScene scene;
    EXPECT_EQ(steps.physics_world(&scene), nullptr);
    scene.create_physics_world(ae::ARVec3());
    EXPECT_EQ(steps.physics_world(&scene).get(), scene.get_physics_world());
    steps.step_physics(&scene, 100.0f);
    EXPECT_GT(scene.get_physics_world()->get_last_time_step(), 0.02f);
    steps.draw_physics_debug(&scene);
}

}  // namespace
