/*
 * Exercises the pieces a Scene is built from: its root entity and its screen-sized orthographic
 * camera, entity removal in the WorldScene, camera projections, render-queue entries and view
 * transitions, and the Window's frame timing. SceneTest runs on the WorldTest host fixture, and
 * the tests read that fixture's render queue and change its engine_running flag. WindowTest
 * installs a stepped wall clock for the length of each test, so every Window interval is an exact
 * count of milliseconds driven by g_now_ms.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/base/utils/clock.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/window.h"
#include "engine/system/world/world_scene.h"
#include "support/test_support.h"
#include "world_test_host.h"

namespace {

using ae::CameraComponent;
using ae::Entity;

class SceneTest : public ae::test::WorldTest {};

// The orthographic record stores symmetric bounds plus a fixed depth range; for a 720 by 1280
// screen the expected array is {-720, 720, -1280, 1280, -20000, 20000}.
void expect_ortho(const CameraComponent& camera, float width, float height) {
    EXPECT_EQ(camera.projection_type, ae::PROJECTION_ORTHOGRAPHIC);
    const std::array<float, 6> expected{-width, width, -height, height, -20000.0f, 20000.0f};
    EXPECT_EQ(camera.values, expected);
}

TEST_F(SceneTest, ANewSceneHasARootAndAScreenCameraSizedToTheScreen) {
    ae::Scene scene;
    Entity* root = scene.get_root_entity();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get_name(), "root_entity");
    EXPECT_NE(root->get_transform(), nullptr);
    EXPECT_EQ(scene.get_width(), 720);
    CameraComponent* ortho = scene.find_active_camera(ae::PROJECTION_ORTHOGRAPHIC);
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->get_entity()->get_name(), "ortho_camera_entity");
    EXPECT_EQ(ortho->get_entity()->get_parent(), root);
    EXPECT_TRUE(ortho->get_entity()->ignore_parent);
    expect_ortho(*ortho, 720, 1280);
    EXPECT_EQ(glm::vec3(ortho->get_entity()->get_world_matrix()[3]), glm::vec3(0, 0, 1));
    EXPECT_EQ(scene.find_active_camera(ae::PROJECTION_PERSPECTIVE), nullptr);

    // resize rewrites the bounds of the existing screen camera, so the same pointer now reports
    // 1080 by 1920.
    scene.resize(1080, 1920);
    expect_ortho(*ortho, 1080, 1920);

    // A perspective camera exists only after create_default_camera; the lookup before this
    // returned null.
    Entity* camera_entity = scene.create_default_camera();
    CameraComponent* camera = scene.find_active_camera(ae::PROJECTION_PERSPECTIVE);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->get_entity(), camera_entity);
    EXPECT_EQ(scene.find_first_camera_entity(ae::PROJECTION_PERSPECTIVE), camera_entity);
    EXPECT_FLOAT_EQ(camera->get_fov(), 56.144978f);
    EXPECT_FLOAT_EQ(camera->get_near(), 50.0f);
    EXPECT_FLOAT_EQ(camera->get_far(), 10000.0f);
    auto* transform = camera_entity->get_transform();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(transform->position[i], i == 2 ? 1536.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(transform->initial_position[i], transform->position[i], 1e-3f);
    }
    // A quaternion and its negation are the same rotation, so the absolute dot product with
    // identity is compared to 1.
    EXPECT_NEAR(std::abs(glm::dot(transform->initial_rotation, glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
}

TEST_F(SceneTest, ASceneMadeBeforeTheEngineStillHoldsItsEntities) {
    // The scene is built with the engine marked as not running; it logs that and attaches no
    // components to the root, yet still creates its entities.
    host.engine_running = false;
    ae::test::LogCapture log;
    ae::Scene scene;
    EXPECT_TRUE(log.contains("no running engine"));
    ASSERT_NE(scene.get_root_entity(), nullptr);
    EXPECT_TRUE(scene.get_root_entity()->get_components().empty());
    // The two entities are the root and the screen camera's entity.
    EXPECT_EQ(scene.get_world_scene()->get_entities().size(), 2u) << "the camera entity stays owned";
    // With no engine, these lifecycle calls are still made and are expected to return normally.
    scene.pause();
    scene.resume();
    scene.reset();
}

TEST_F(SceneTest, WorldSceneRemovalWalksAndPasses) {
    ae::Scene scene;
    ae::WorldScene& world = *scene.get_world_scene();
    auto* a = new Entity("a");
    scene.add_entity(a);
    auto* b = new Entity("b");
    // b and c are reached only through binding children, not as top-level entities of the world.
    a->ensure_binding()->add_child(b);
    b->ensure_binding()->add_child(new Entity("c"));
    EXPECT_EQ(scene.find_entity_by_name("c")->get_parent(), b);

    EXPECT_TRUE(world.destroy_entity(b));  // a grandchild of the root, with its subtree
    // c went away with its parent, so a search by name no longer finds it.
    EXPECT_EQ(scene.find_entity_by_name("c"), nullptr);
    EXPECT_TRUE(a->get_children().empty());
    // b is already gone, so destroying by name finds nothing and returns false.
    EXPECT_FALSE(world.destroy_entity_by_name("b"));

    Entity* top = world.create_entity("top");
    // detach_entity unlinks the entity without deleting it; the test takes ownership, so the
    // entity is freed at the end of the scope.
    EXPECT_TRUE(world.detach_entity(top));
    std::unique_ptr<Entity> owned(top);
    EXPECT_EQ(world.find_entity_by_name("top"), nullptr);

    // Removed top-level entities are skipped by every pass.
    Entity* removed = world.create_entity("removed");
    int calls = 0;
    removed->set_update_callback([&calls](Entity*, float) { ++calls; });
    removed->mark_removed();
    // The removed entity's callback is not run, so the counter stays 0.
    world.pass_update(1.0f / 33);
    EXPECT_EQ(calls, 0);
}

TEST_F(SceneTest, CamerasEnterTheRenderQueueEnabledOrNot) {
    Entity entity("cam");
    auto* camera = static_cast<CameraComponent*>(entity.add_component(ae::COMPONENT_CAMERA));
    // A freshly added camera is disabled and perspective; its values array holds fov 60, near 0.1
    // and far 10000 in the first three slots.
    EXPECT_FALSE(camera->enabled);
    EXPECT_EQ(camera->projection_type, ae::PROJECTION_PERSPECTIVE);
    EXPECT_EQ(camera->values, (std::array<float, 6>{60.0f, 0.1f, 10000.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(camera->viewport, (std::array<float, 4>{0, 0, 1, 1}));
    // A world translation of +5 on z gives a view matrix, the inverse, translated by -5.
    entity.set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5)));
    camera->render(1.0f / 33);
    // render queues an entry even for a disabled camera, and the entry carries the disabled state.
    ASSERT_EQ(host.queue.get_cameras().size(), 1u);
    const ae::CameraEntry& entry = host.queue.get_cameras()[0];
    EXPECT_FALSE(entry.enabled);
    EXPECT_EQ(glm::vec3(entry.view[3]), glm::vec3(0, 0, -5));
    EXPECT_EQ(entry.second_sort_switch, 1);
}

TEST_F(SceneTest, CameraRecordsAndProjections) {
    Entity entity("cam");
    auto* camera = static_cast<CameraComponent*>(entity.add_component(ae::COMPONENT_CAMERA));
    camera->set_orthographic(-720, 720, -1280, 1280, -20000, 20000);
    // 5 is cast into the enum as a value outside its named types.
    camera->get_data().setType(static_cast<ae::cproto::CameraComponentData::ProjectionType>(5));
    camera->apply_data();
    EXPECT_EQ(camera->projection_type, ae::PROJECTION_ORTHOGRAPHIC) << "an unknown type keeps the type";
    camera->set_orthographic(-720, 720, -1280, 1280, -20000, 20000);
    glm::mat4 m = camera->get_projection_matrix();
    // For symmetric bounds, glm's orthographic x scale is 2/(right-left) = 2/1440 = 1/720;
    // likewise y gives 2/2560 and depth gives -2/40000.
    EXPECT_FLOAT_EQ(m[0][0], 1.0f / 720);
    EXPECT_FLOAT_EQ(m[1][1], 1.0f / 1280);
    EXPECT_FLOAT_EQ(m[2][2], -1.0f / 20000);
    EXPECT_EQ(glm::vec3(m[3]), glm::vec3(0.0f));

    camera->set_perspective(60, 0.1f, 10000);
    m = camera->get_projection_matrix();
    // 1.7320508 is 1/tan(30°), the y scale for a 60° fov; 1.7320508 / 3.0792015 gives an aspect of
    // 0.5625, and m[2][3] = -1 is the perspective divide term.
    EXPECT_NEAR(m[1][1], 1.7320508f, 1e-5f);
    EXPECT_NEAR(m[0][0], 3.0792015f, 1e-5f);
    EXPECT_EQ(m[2][3], -1.0f);

    // apply_projection reads fov, near and far back out of a matrix; far is compared loosely.
    camera->apply_projection(glm::perspective(glm::radians(45.0f), 1.0f, 2.0f, 500.0f));
    EXPECT_NEAR(camera->get_fov(), 45.0f, 1e-3f);
    EXPECT_NEAR(camera->get_near(), 2.0f, 1e-3f);
    EXPECT_NEAR(camera->get_far(), 500.0f, 0.5f);
}

TEST_F(SceneTest, ACameraTransitionStepsByFrameAndEndsAtItsTarget) {
    Entity entity("cam");
    entity.ignore_parent = true;
    entity.add_component(ae::COMPONENT_TRANSFORM);
    auto* camera = static_cast<CameraComponent*>(entity.add_component(ae::COMPONENT_CAMERA));
    const glm::mat4 target = glm::translate(glm::mat4(1.0f), glm::vec3(-100, 0, 0));  // view from x = 100
    camera->start_transition(target, 100);
    // In this test each update adds 33 to the elapsed count, and the camera's x moves elapsed/100
    // of the way toward 100.
    for (int elapsed : {33, 66, 99}) {
        camera->update(1.0f / 33);
        EXPECT_TRUE(camera->is_transition_running());
        EXPECT_EQ(camera->get_transition_elapsed(), elapsed);
        EXPECT_NEAR(entity.get_world_matrix()[3].x, elapsed, 1e-3f);
    }
    // The fourth update passes the duration of 100, so the transition stops exactly at the target.
    camera->update(1.0f / 33);
    EXPECT_FALSE(camera->is_transition_running());
    EXPECT_NEAR(entity.get_world_matrix()[3].x, 100.0f, 1e-4f);

    // A start with duration 0 ends the running transition at its target and starts nothing.
    camera->start_transition(glm::mat4(1.0f), 100);
    camera->start_transition(target, 0);
    EXPECT_FALSE(camera->is_transition_running());
    // The identity view the first start aimed at puts the camera back at x = 0.
    EXPECT_NEAR(entity.get_world_matrix()[3].x, 0.0f, 1e-4f);

    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    // Halfway between no rotation and 90° about z, the interpolation is expected to match the 45°
    // rotation entry by entry.
    const glm::mat4 halfway = ae::interpolate_view_matrix(glm::mat4(1.0f), turned, 0.5f);
    const glm::mat4 expected = glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 0, 1));
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(halfway[c][r], expected[c][r], 1e-5f);
    }
}

// The window's clock, stepped by the test; offsets from the real time at the start so that the
// engine clock's origin stays behind it.
uint64_t g_now_ms = 0;
// Returns only the stepped value, so the Window sees just the time moves the test makes.
uint64_t test_clock() { return g_now_ms; }

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        // The stepped clock starts at the current real time in milliseconds.
        g_now_ms = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
        ae::set_wall_clock_source(&test_clock);
    }
    // Installing null on teardown hands the wall clock back for later tests.
    ~WindowTest() override { ae::set_wall_clock_source(nullptr); }
};

TEST_F(WindowTest, IntervalsSkipResetsBackwardClocksAndPauses) {
    ae::Window window;
    g_now_ms += 40;
    EXPECT_EQ(window.delta_ms(), 0u) << "a new window starts as after a reset";
    g_now_ms += 33;
    // 33 ms passed between the two delta_ms calls.
    EXPECT_EQ(window.delta_ms(), 33u);
    window.reset_timing();
    g_now_ms += 500;
    EXPECT_EQ(window.delta_ms(), 0u);
    g_now_ms -= 10;
    // After the clock steps back 10 ms, delta_ms reports 33 rather than a negative or wrapped
    // span.
    EXPECT_EQ(window.delta_ms(), 33u) << "a clock that went back";

    g_now_ms += 20;
    window.pause();
    g_now_ms += 5000;
    window.resume();
    g_now_ms += 10;
    // Since the last delta_ms call, 20 + 10 ms passed outside the pause; the 5000 paused ms are
    // left out, giving 30.
    EXPECT_EQ(window.delta_ms(), 30u) << "the paused 5 s are left out";
}

TEST_F(WindowTest, FrameRateAndHistory) {
    ae::Window window;
    // With no frames recorded, the rate is 0.
    EXPECT_EQ(window.frame_rate(), 0);
    window.record_frame();
    window.record_frame();
    // A zero span between the two frames still yields 0.
    EXPECT_EQ(window.frame_rate(), 0) << "two frames in the same millisecond";
    for (int i = 0; i < 60; ++i) {
        g_now_ms += 10;
        window.record_frame();
    }
    // Of the 62 frames recorded, the history keeps 50.
    EXPECT_EQ(window.get_frame_times().size(), 50u);
    // The 50 kept frames span 49 gaps of 10 ms; 50 * 1000 / 490 = 102.04, which truncates to 102.
    EXPECT_EQ(window.frame_rate(), 102);  // 50 frames over 490 ms
}

}  // namespace
