/*
 * Checks ae::Ray against the plane and box intersection routines it offers. Each test runs
 * table-driven cases under SCOPED_TRACE, so a failure names its case. Results are parametric
 * distances along the direction as stored, with -1 as the miss value, and several box entry points
 * are held to one answer.
 */
#include <gtest/gtest.h>

#include "engine/input/ray.h"
#include "engine/rendering/geometry/aabb.h"
#include "engine/rendering/geometry/bounding_box.h"
#include "engine/rendering/geometry/plane.h"

namespace {

using glm::vec3;

TEST(RayTest, DefaultRayStartsAtTheOriginLookingAlongZ) {
    const ae::Ray ray;
    EXPECT_EQ(ray.get_origin(), vec3(0, 0, 0));
    EXPECT_EQ(ray.get_direction(), vec3(0, 0, 1));
    const ae::Ray scripted(ae::ARVec3(1, 2, 3), ae::ARVec3(0, 0, 2));
    EXPECT_EQ(scripted.get_direction(), vec3(0, 0, 2)) << "constructors keep the direction's length";
}

TEST(RayTest, SetDirectionNormalisesAllButNearZeroVectors) {
    struct Case {
        vec3 given;
        vec3 stored;
    };
    // Normalising starts somewhere between lengths 1e-7 and 2e-6: the first is kept as given, the
    // second becomes unit -x, and (0, 3, 4) of length 5 becomes (0, 0.6, 0.8).
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-7f, 0, 0}, {1e-7f, 0, 0}},
        {{0, 3, 4}, {0, 0.6f, 0.8f}},
        {{-2e-6f, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.given.x << "," << c.given.y << "," << c.given.z);
        ae::Ray ray;
        ray.set_direction(c.given);
        // Compared per component with ULP tolerance because normalising rounds; the two overloads
        // below must then agree exactly.
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(ray.get_direction()[i], c.stored[i]);
        ae::Ray by_components;
        by_components.set_direction(c.given.x, c.given.y, c.given.z);
        EXPECT_EQ(by_components.get_direction(), ray.get_direction());
    }
    ae::Ray long_ray(vec3(0), vec3(0, 0, 5));
    long_ray.normalize_direction();
    EXPECT_EQ(long_ray.get_direction(), vec3(0, 0, 1));
}

TEST(RayTest, PlaneDistances) {
    const vec3 z(0, 0, 1);
    struct Case {
        const char* name;
        ae::Ray ray;
        ae::Plane plane;  // points p with n·p + d = 0
        float expected;
    };
    // With n = (0, 0, 1) and d = -5 the plane is z = 5, reached at t = 5 by the default ray and at
    // t = 2.5 by a direction of length 2, so distances are in units of the stored direction.
    const Case cases[] = {
        {"plane z = 5 ahead", ae::Ray(), ae::Plane(z, -5.0f), 5.0f},
        {"plane 1e-7 ahead counts as the origin's own", ae::Ray(), ae::Plane(z, -1e-7f), 0.0f},
        {"origin on the plane whatever the direction", ae::Ray(vec3(0, 0, 5), vec3(1, 0, 0)), ae::Plane(z, -5.0f), 0.0f},
        {"parallel", ae::Ray(vec3(0), vec3(1, 0, 0)), ae::Plane(z, -5.0f), -1.0f},
        {"behind", ae::Ray(), ae::Plane(z, 5.0f), -1.0f},
        {"direction (0, 0, 2) halves the distance", ae::Ray(vec3(0), vec3(0, 0, 2)), ae::Plane(z, -5.0f), 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.ray.intersects(c.plane), c.expected);
    }
}

TEST(RayTest, SlabTest) {
    struct Case {
        const char* name;
        ae::Ray ray;
        vec3 low;
        vec3 high;
        float expected;
    };
    // Entry is the largest per-axis near distance: origin x = 4 with direction -2 meets x = 1 at
    // (1 - 4) / -2 = 1.5. On the x face with zero x direction, (1 - 1) / 0 is NaN, which must not
    // replace the z entry of 4.
    const Case cases[] = {
        {"default ray, box ahead", ae::Ray(), {-1, -1, 1}, {1, 1, 2}, 1.0f},
        {"default ray inside: negative entry", ae::Ray(), {-1, -1, -0.5f}, {1, 1, 2}, -0.5f},
        {"origin x outside, direction +z", ae::Ray(vec3(5, 0, 0), vec3(0, 0, 1)), {-1, -1, 1}, {1, 1, 2}, -1.0f},
        {"origin on the x face, direction -z: NaN never wins", ae::Ray(vec3(1, 0, 5), vec3(0, 0, -1)), {-1, -1, -1},
         {1, 1, 1}, 4.0f},
        {"box behind", ae::Ray(), {-1, -1, -3}, {1, 1, -2}, -1.0f},
        {"missed on y", ae::Ray(vec3(0, 3, 0), vec3(0, 0, 1)), {-1, -1, 1}, {1, 1, 2}, -1.0f},
        {"oblique entry through the x face", ae::Ray(vec3(-4, 0, 0), vec3(1, 0, 0)), {-1, -1, -1}, {1, 1, 1}, 3.0f},
        {"negative direction swaps the corners", ae::Ray(vec3(4, 0, 0), vec3(-2, 0, 0)), {-1, -1, -1}, {1, 1, 1}, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box types, the centre with half-extents and the box's own method must all give
        // exactly the same float.
        EXPECT_EQ(c.ray.intersects(ae::AABB(c.low, c.high)), c.expected);
        EXPECT_EQ(c.ray.intersects(ae::BoundingBox(c.low, c.high)), c.expected);
        EXPECT_EQ(c.ray.intersects_bounds((c.low + c.high) * 0.5f, (c.high - c.low) * 0.5f), c.expected);
        EXPECT_EQ(ae::BoundingBox(c.low, c.high).intersect_ray(c.ray), c.expected);
    }
}

}  // namespace
