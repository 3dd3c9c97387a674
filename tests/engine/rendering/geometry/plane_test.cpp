/*
 * Checks Plane, which keeps a unit normal n and a distance d, with signed distance n·p + d. A zero
 * normal is kept as zero instead of being normalised, and a default plane is y = 0 facing up. The
 * tests cover building a plane from three points, projecting a point, classifying points,
 * classifying a plane against a parallel plane, and meeting three planes at a point.
 */
#include "engine/rendering/geometry/plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_vec(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The distance is kept as given and is not rescaled when the normal is normalised. For example,
// (3, 0, 4) has length 5, so it becomes (0.6, 0, 0.8) while d stays 7.
TEST(PlaneTest, ConstructionNormalisesAllButAZeroNormal) {
    const struct {
        glm::vec3 normal;
        glm::vec3 expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 2, 0}, {0, 1, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
    };
    for (const auto& c : cases) {
        const ae::Plane plane(c.normal, 7.0f);
        expect_vec(plane.get_normal(), c.expected);
        EXPECT_EQ(plane.get_distance(), 7.0f);
    }
    const ae::Plane fallback;
    expect_vec(fallback.get_normal(), {0, 1, 0});
    EXPECT_EQ(fallback.get_distance(), 0.0f);

    // All three points have z = 1, giving normal +z and d = -1 so that n·p + d is 0 on them. For
    // the point (5, 5, 3) this gives 3 - 1 = 2.
    const ae::Plane through(ae::ARVec3(0, 0, 1), ae::ARVec3(1, 0, 1), ae::ARVec3(0, 1, 1));
    expect_vec(through.get_normal(), {0, 0, 1});
    EXPECT_FLOAT_EQ(through.get_distance(), -1.0f);
    EXPECT_FLOAT_EQ(through.signed_distance(ae::ARVec3(5, 5, 3)), 2.0f);

    ae::Plane scaled(glm::vec3(0, 1, 0), 0.0f);
    scaled.set(ae::Plane(glm::vec3(1, 0, 0), 2.0f));
    EXPECT_EQ(scaled.get_distance(), 2.0f);
}

TEST(PlaneTest, ProjectionAndClassification) {
    const ae::Plane ground;
    // Projection moves a point along the normal onto the plane. A point already on the plane comes
    // back unchanged.
    expect_vec(ground.project_point({0, 5, 0}), {0, 0, 0});
    expect_vec(ground.project_point({3, 0, 2}), {3, 0, 2});
    const struct {
        glm::vec3 point;
        int code;
    } cases[] = {
        {{1, 2, 0}, 2}, {{1, -2, 0}, 3}, {{1, 0, 0}, 1}, {{0, 0, 0}, 0},  // the plane's own foot
    };
    // Codes: 2 means in front, 3 means behind, and 1 means on the plane. 0 is returned only for
    // the plane's foot, the point -d·n nearest the origin.
    for (const auto& c : cases) EXPECT_EQ(ground.classify_direction(c.point), c.code);

    // For this plane the foot is (0, 3, 0), which is why that point gives 0 and the origin, lying
    // below, gives 3.
    const ae::Plane lifted(glm::vec3(0, 1, 0), -3.0f);  // y = 3
    EXPECT_EQ(lifted.classify_direction({0, 0, 0}), 3);
    EXPECT_EQ(lifted.classify_direction({0, 3, 0}), 0);
}

TEST(PlaneTest, PlanesAgainstPlanes) {
    const ae::Plane up(glm::vec3(0, 1, 0), 0.0f);
    const ae::Plane down(glm::vec3(0, -1, 0), 2.0f);  // y = 2 facing down
    const ae::Plane side(glm::vec3(1, 0, 0), 0.0f);
    EXPECT_TRUE(up.is_parallel(down));
    EXPECT_FALSE(up.is_parallel(side));
    // classify_plane returns 0 for planes that are not parallel and also for parallel planes whose
    // normals are the same. For opposite normals, it returns 1 when the other plane lies in front
    // (y = 2) and 2 when it lies behind (y = -2).
    EXPECT_EQ(up.classify_plane(side), 0.0f);
    EXPECT_EQ(up.classify_plane(ae::Plane(glm::vec3(0, 1, 0), 5.0f)), 0.0f) << "equal normals";
    EXPECT_EQ(up.classify_plane(down), 1.0f);
    EXPECT_EQ(up.classify_plane(ae::Plane(glm::vec3(0, -1, 0), -2.0f)), 2.0f);

    glm::vec3 point(42.0f);
    // The planes x = 1, y = 2 and z = 3 meet in the single point (1, 2, 3).
    EXPECT_TRUE(ae::Plane(glm::vec3(1, 0, 0), -1.0f)
                    .intersect_planes(ae::Plane(glm::vec3(0, 1, 0), -2.0f), ae::Plane(glm::vec3(0, 0, 1), -3.0f), point));
    expect_vec(point, {1, 2, 3});
    point = glm::vec3(42.0f);
    // Up and down are parallel, so there is no single point, and the output is left at 42.
    EXPECT_FALSE(up.intersect_planes(down, side, point));
    expect_vec(point, glm::vec3(42.0f));
}

}  // namespace
