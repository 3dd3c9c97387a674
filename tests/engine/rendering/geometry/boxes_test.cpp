/*
 * Checks the two box types. AABB starts invalid; its first merged point becomes both min and max,
 * and later merges only widen it. BoundingBox starts as the zero box, so merging into a default
 * one always includes the origin. It also checks intersection tests that count shared faces, in
 * both directions, the fixed order of the eight corners, and a plane classification that returns 0
 * for crossing, 1 for in front and 2 for behind.
 */
#include <gtest/gtest.h>

#include "engine/rendering/geometry/aabb.h"
#include "engine/rendering/geometry/bounding_box.h"
#include "engine/rendering/geometry/plane.h"

namespace {

TEST(AABBTest, StartsEmptyAndTakesTheFirstPointWhole) {
    ae::AABB box;
    EXPECT_FALSE(box.is_valid());
    box.merge(glm::vec3(1, 2, 3));
    EXPECT_TRUE(box.is_valid());
    EXPECT_EQ(box.get_min(), glm::vec3(1, 2, 3));
    EXPECT_EQ(box.get_max(), glm::vec3(1, 2, 3));
    // Merging a box takes the smaller min and the larger max on each axis: x goes from 1 to -1 for
    // min, and y goes from 2 to 4 for max.
    box.merge(ae::AABB(glm::vec3(-1, 2, 0), glm::vec3(0, 4, 3)));
    EXPECT_EQ(box.get_min(), glm::vec3(-1, 2, 0));
    EXPECT_EQ(box.get_max(), glm::vec3(1, 4, 3));
    EXPECT_EQ(box.get_center(), glm::vec3(0, 3, 1.5f));
    EXPECT_EQ(box.get_size(), glm::vec3(2, 2, 3));
    EXPECT_EQ(box.get_half_extent(), glm::vec3(1, 1, 1.5f));
    EXPECT_TRUE(ae::AABB(5.0f, -5.0f).is_valid()) << "an inverted box made on purpose is valid";
    box.reset();
    EXPECT_FALSE(box.is_valid());
}

// The box (1..2) merged into the default zero box gives 0..2, because the default's origin corner
// is kept.
TEST(BoundingBoxTest, MergeStartsFromTheZeroBox) {
    ae::BoundingBox box;
    box.merge(ae::BoundingBox(1, 1, 1, 2, 2, 2));
    EXPECT_EQ(box.min, glm::vec3(0, 0, 0));
    EXPECT_EQ(box.max, glm::vec3(2, 2, 2));
    EXPECT_EQ(box.center(), ae::ARVec3(1, 1, 1));
    EXPECT_EQ(box.half_extent(), ae::ARVec3(1, 1, 1));
    EXPECT_TRUE(ae::BoundingBox::zero().is_degenerate());
    EXPECT_FALSE(box.is_degenerate());
}

TEST(BoundingBoxTest, Intersections) {
    const ae::BoundingBox unit(0, 0, 0, 1, 1, 1);
    const struct {
        ae::BoundingBox other;
        bool intersects;
    } cases[] = {
        {{1, 0, 0, 2, 1, 1}, true},                 // shares a face
        {{0.5f, 0.5f, 0.5f, 3, 3, 3}, true},
        {{-1, -1, -1, 2, 2, 2}, true},              // holds it
        {{1.01f, 0, 0, 2, 1, 1}, false},
        {{0, 0, 2, 1, 1, 3}, false},
    };
    // Each case is checked both ways round, since intersects should be symmetric.
    for (const auto& c : cases) {
        EXPECT_EQ(unit.intersects(c.other), c.intersects) << c.other.min.x << "," << c.other.min.z;
        EXPECT_EQ(c.other.intersects(unit), c.intersects);
    }
}

TEST(BoundingBoxTest, CornersRunRoundEachFace) {
    const ae::BoundingBox box(0, 0, 0, 1, 2, 3);
    glm::vec3 corners[8];
    box.get_corners(corners);
    // The first four corners lie on the max-z face, starting at (min x, max y) and running down,
    // across and up. The last four run round the min-z face from (max x, max y).
    const glm::vec3 expected[8] = {{0, 2, 3}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3},
                                   {1, 2, 0}, {1, 0, 0}, {0, 0, 0}, {0, 2, 0}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
    // A null array is passed to check that it is accepted.
    box.get_corners(nullptr);
}

TEST(BoundingBoxTest, ClassifyAgainstAPlane) {
    const ae::Plane ground;  // y = 0, facing up
    const struct {
        ae::BoundingBox box;
        float code;
    } cases[] = {
        {{-1, 0, -1, 1, 2, 1}, 0.0f},  // centre exactly r = 1 in front: touching counts as crossing
        {{-1, 1.5f, -1, 1, 3, 1}, 1.0f},
        {{-1, -3, -1, 1, -1.5f, 1}, 2.0f},
        {{-1, -1, -1, 1, 1, 1}, 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(c.box.classify(ground), c.code) << c.box.min.y;
}

}  // namespace
