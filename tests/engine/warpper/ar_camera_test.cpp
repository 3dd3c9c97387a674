/*
 * Tests the ARCamera wrapper on a camera entity. The fixture sets a 1080×1920 window and screen, a
 * 1080×2400 preview, and a perspective camera (fov 60, near 1, far 1000) placed at z = 500 looking
 * down −z. The tests cover projection to window pixels and back, view-override transitions,
 * property keys forwarded to the CameraComponent, bounding-box visibility, and zero answers once
 * no live entity backs the wrapper.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/application/application.h"
#include "engine/base/application/ar_engine.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/warpper/ar_camera.h"
#include "node_fixture.h"

namespace ae::test {
namespace {

// A portrait window on a taller preview, and a camera at z = 500 looking down -z.
class CameraTest : public NodeTest {
protected:
    CameraTest() {
        host.width = 1080;
        host.height = 1920;
        Application::store_screen_size(1080, 1920);
        set_engine_preview_size(1080, 2400);
        eye = add("eye");
        eye->add_component(COMPONENT_TRANSFORM);
        component = static_cast<CameraComponent*>(eye->add_component(COMPONENT_CAMERA));
        component->set_perspective(60.0f, 1.0f, 1000.0f);
        eye->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 500)));
        // The dynamic_cast gives null if the node is not an ARCamera. The first test asserts it is
        // not null before using it.
        camera = dynamic_cast<ARCamera*>(node(eye));
    }

    Entity* eye = nullptr;
    CameraComponent* component = nullptr;
    ARCamera* camera = nullptr;
};

void expect_near(const ARVec3& v, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

TEST_F(CameraTest, TheViewCentreProjectsToTheWindowCentreAndBack) {
    ASSERT_NE(camera, nullptr);
    // The origin sits 500 in front of the camera. It projects to half the window, (540, 960), and
    // not to half the 2400 preview.
    const ARVec2 centre = camera->project(ARVec3(0, 0, 0));
    EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 960.0f, 1e-3f);
    // Unproject depth appears to be measured from the near plane, at z = 499. Depth 0 lands on
    // that plane, and depth 999 lands at 499 − 999 = −500.
    const float range = camera->get_property_float("z_far") - camera->get_property_float("z_near");
    expect_near(camera->unproject(centre, range), glm::vec3(0, 0, -500), 0.5f);
    expect_near(camera->unproject(centre, 0.0f), glm::vec3(0, 0, 499), 1e-3f);
    // A point above the centre gets a smaller window y.
    const ARVec2 high = camera->project(ARVec3(0, 100, 0));
    EXPECT_LT(high.y, 960.0f) << "window y grows downwards";
}

TEST_F(CameraTest, ClearingTheViewOverrideLandsOnItsTarget) {
    const glm::mat4 target = glm::lookAt(glm::vec3(300, 0, 0), glm::vec3(0), glm::vec3(0, 1, 0));
    // The 200 starts a transition. Clearing it mid-way stops the transition and leaves the view at
    // the target, not the identity.
    camera->set_view_override(ARMat44(target), 200);
    EXPECT_TRUE(component->is_transition_running());
    camera->clear_view_override();
    EXPECT_FALSE(component->is_transition_running());
    const glm::mat4 view = camera->get_property_mat44("view_matrix").to_glm();
    // glm matrices are column-major, so view[c][r] is column c, row r.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(view[c][r], target[c][r], 1e-4f) << c << "," << r;
    }
}

TEST_F(CameraTest, CameraKeysReachTheComponent) {
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 200, 200), glm::vec3(0), glm::vec3(0, 1, 0));
    // Setting the view matrix moves the camera's entity. With the eye at (0,200,200), the world
    // translation's y is 200.
    camera->set_property_mat44("view_matrix", ARMat44(view));
    EXPECT_NEAR(eye->get_world_matrix()[3][1], 200.0f, 1e-3f) << "the camera's entity moved";
    const glm::mat4 before = camera->get_property_mat44("projection_matrix").to_glm();
    camera->set_property_float("fov", 90.0f);
    EXPECT_NE(camera->get_property_mat44("projection_matrix").to_glm(), before);
    EXPECT_FLOAT_EQ(component->get_fov(), 90.0f);
    // "no_sort" sets the component's switch to 1, but the getter answers "" and not the mode. The
    // unknown "sideways" leaves the switch at 1.
    camera->set_property_string("transparency_sort_mode", "no_sort");
    EXPECT_EQ(component->first_sort_switch, 1);
    EXPECT_EQ(camera->get_property_string("transparency_sort_mode"), "");
    camera->set_property_string("transparency_sort_mode", "sideways");
    EXPECT_EQ(component->first_sort_switch, 1);
    // Keys with a slash address the component's bloom settings. They are read back through the
    // same key.
    camera->set_property_bool("bloom/enabled", true);
    camera->set_property_int("bloom/blurRadius", 4);
    EXPECT_TRUE(component->bloom_enabled);
    EXPECT_EQ(component->bloom_blur_radius, 4);
    EXPECT_TRUE(camera->get_property_bool("bloom/enabled"));
    EXPECT_EQ(camera->get_property_string("name"), "eye") << "node keys answer as well";
    // A null argument answers an empty string.
    EXPECT_EQ(camera->location_relative_to_frustum(nullptr), "");
}

TEST_F(CameraTest, OnlyBoxesWithACornerInsideAreVisible) {
    const BoundingBox in_front(glm::vec3(-10), glm::vec3(10));
    // This box lies between z = 600 and z = 620, behind the camera at z = 500, which looks toward
    // −z.
    const BoundingBox behind(glm::vec3(-10, -10, 600), glm::vec3(10, 10, 620));
    EXPECT_TRUE(camera->is_visible_in_frustum(&in_front));
    EXPECT_FALSE(camera->is_visible_in_frustum(&behind));
    EXPECT_FALSE(camera->is_visible_in_frustum(nullptr));
}

TEST_F(CameraTest, ACameraWithoutALiveEntityAnswersZeros) {
    // This camera is never bound to an entity. Each query answers zeros, and setting or clearing
    // the override has no effect.
    ARCamera loose;
    const ARVec2 p = loose.project(ARVec3(1, 2, 3));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    const ARVec3 u = loose.unproject(ARVec2(5, 5), 10.0f);
    EXPECT_EQ(u.x, 0.0f);
    EXPECT_EQ(u.y, 0.0f);
    EXPECT_EQ(u.z, 0.0f);
    loose.set_view_override(ARMat44(glm::mat4(1.0f)), 200);
    loose.clear_view_override();
    EXPECT_FALSE(loose.is_visible_in_frustum(nullptr));
    EXPECT_EQ(loose.get_ortho_size().x, 0.0f);
    // Once the entity is destroyed, the bound camera also answers zeros, fov included.
    scene.destroy_entity(eye);
    EXPECT_EQ(camera->project(ARVec3()).x, 0.0f);
    EXPECT_EQ(camera->get_property_float("fov"), 0.0f);
}

}  // namespace
}  // namespace ae::test
