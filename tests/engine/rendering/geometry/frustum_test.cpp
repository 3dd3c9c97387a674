/*
 * Checks Frustum, which is built from a projection matrix and holds that matrix together with
 * planes taken from it. contains treats points on a plane as outside. A default frustum has a zero
 * matrix and zero planes and contains nothing. is_box_outside ignores the far plane, while
 * is_box_outside_all_planes and BoundingBox::in_frustum use all six planes. Copying with
 * assignment carries both the planes and the matrix.
 */
#include "engine/rendering/geometry/frustum.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/rendering/geometry/bounding_box.h"

namespace {

TEST(FrustumTest, ContainsOnlyStrictlyInsidePoints) {
    const ae::Frustum identity(glm::mat4(1.0f));
    const ae::Frustum zero;
    // A 90-degree field of view with aspect 1 gives a half-width equal to depth: at z = -10, x and
    // y run from -10 to 10. So x = 11 is outside and y = 9 is inside. Near is 1 and far is 100.
    const ae::Frustum camera(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f));
    const struct {
        const ae::Frustum& frustum;
        glm::vec3 point;
        bool inside;
    } cases[] = {
        {identity, {0, 0, 0}, true},      {identity, {0, 0, 1}, false},  // on the far plane
        {identity, {0.99f, -0.99f, 0.5f}, true}, {identity, {1.01f, 0, 0}, false},
        {zero, {0, 0, 0}, false},         {zero, {0, 5, 0}, false},
        {camera, {0, 0, -10}, true},      {camera, {0, 0, -0.5f}, false}, {camera, {0, 0, -101}, false},
        {camera, {11, 0, -10}, false},    {camera, {0, 9, -10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        EXPECT_EQ(c.frustum.contains(c.point), c.inside);
    }
    EXPECT_EQ(zero.get_near_plane().get_normal(), glm::vec3(0.0f));
    EXPECT_EQ(zero.get_matrix(), glm::mat4(0.0f));
}

TEST(FrustumTest, CornersOfTheIdentityVolume) {
    const ae::Frustum identity(glm::mat4(1.0f));
    glm::vec3 corners[8];
    identity.get_corners(corners);
    // For the identity matrix, the corners are those of the clip cube. The near face (z = -1) is
    // listed first, going top-left, bottom-left, bottom-right, top-right. The far face (z = 1)
    // follows, going top-right, bottom-right, bottom-left, top-left.
    const glm::vec3 expected[8] = {{-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},
                                   {1, 1, 1},   {1, -1, 1},   {-1, -1, 1}, {-1, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // The corners come from inverting the matrix, so the check uses a distance tolerance
        // rather than exact equality.
        EXPECT_NEAR(glm::distance(corners[i], expected[i]), 0.0f, 1e-5f);
    }
    identity.get_near_corners(nullptr);  // writes nothing, does not crash
    identity.get_corners(nullptr);
}

TEST(FrustumTest, BoxCulling) {
    const ae::Frustum identity(glm::mat4(1.0f));
    const struct {
        glm::vec3 centre, half;
        bool outside_sides_and_near, outside_any_plane;
    } cases[] = {
        {{0, 0, 0}, {0.1f, 0.1f, 0.1f}, false, false},
        {{0, 0, 5}, {0.1f, 0.1f, 0.1f}, false, true},  // beyond the far plane only
        {{5, 0, 0}, {0.1f, 0.1f, 0.1f}, true, true},
        {{0, 0, -5}, {0.1f, 0.1f, 0.1f}, true, true},  // before the near plane
        {{1.5f, 0, 0}, {1, 1, 1}, false, false},       // straddles the right plane
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << "," << c.centre.z);
        const glm::vec3& p = c.centre;
        const glm::vec3& h = c.half;
        EXPECT_EQ(identity.is_box_outside(p.x, p.y, p.z, h.x, h.y, h.z), c.outside_sides_and_near);
        EXPECT_EQ(identity.is_box_outside_all_planes(p.x, p.y, p.z, h.x, h.y, h.z), c.outside_any_plane);
        // The same box is rebuilt as min/max corners from centre ± half, so in_frustum can be
        // compared with the all-planes result.
        const ae::BoundingBox box(p - h, p + h);
        EXPECT_EQ(box.in_frustum(identity), !c.outside_any_plane);
    }
}

TEST(FrustumTest, CopiesAndUpdatesKeepPlanesAndMatrixTogether) {
    // The orthographic volume spans -2..2 on every axis. The left plane, x = -2 with normal +x,
    // has distance 2.
    const glm::mat4 projection = glm::ortho(-2.0f, 2.0f, -2.0f, 2.0f, -2.0f, 2.0f);
    ae::Frustum frustum;
    frustum.update(projection);
    ae::Frustum copy;
    // Assigning to a default frustum must replace both its zero matrix and its zero planes.
    copy = frustum;
    EXPECT_EQ(copy.get_matrix(), projection);
    EXPECT_TRUE(copy.contains(1.5f, -1.5f, 0.0f));
    EXPECT_FALSE(copy.contains(2.5f, 0.0f, 0.0f));
    EXPECT_NEAR(copy.get_left_plane().get_distance(), 2.0f, 1e-5f);
}

}  // namespace
