/*
 * Checks Rect, which is made of an origin and a size, so Rect(0, 0, 10, 10) spans 0..10 on both
 * axes. contains includes the edges. Rects that only touch intersect but give an overlap with no
 * area. Equality and is_zero allow a small rounding margin.
 */
#include "engine/rendering/geometry/rect.h"

#include <gtest/gtest.h>

namespace {

const ae::Rect k_square(0, 0, 10, 10);

TEST(RectTest, ContainsIncludesTheEdges) {
    const struct {
        float x, y;
        bool inside;
    } cases[] = {{10, 10, true}, {0, 0, true}, {5, 5, true}, {10.001f, 5, false}, {-0.001f, 5, false}};
    for (const auto& c : cases) EXPECT_EQ(k_square.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_TRUE(k_square.contains_rect(ae::Rect(2, 2, 8, 8)));
    EXPECT_FALSE(k_square.contains_rect(2, 2, 9, 8));
}

TEST(RectTest, IntersectionsAndUnions) {
    const struct {
        ae::Rect other;
        bool intersects;
        bool has_area;
        ae::Rect overlap;
    } cases[] = {
        {{10, 0, 5, 5}, true, false, {}},  // touching: intersects, no area
        {{5, 5, 10, 10}, true, true, {5, 5, 5, 5}},
        {{-5, 2, 3, 20}, false, false, {}},
        {{2, 2, 1, 1}, true, true, {2, 2, 1, 1}},
        {{11, 0, 5, 5}, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other.x << "," << c.other.y);
        EXPECT_EQ(k_square.intersects(c.other), c.intersects);
        // out is filled with 7s first, so the test sees intersection overwrite it. When there is
        // no overlap area, it is reset to an empty Rect.
        ae::Rect out(7, 7, 7, 7);
        EXPECT_EQ(k_square.intersection(c.other, &out), c.has_area);
        EXPECT_EQ(out, c.overlap);
    }
    // With a null output, the test expects false even for a rect that overlaps itself.
    EXPECT_FALSE(k_square.intersection(k_square, nullptr));

    ae::Rect united;
    // The other rect spans x -5..-2 and y 2..22. United with 0..10, this gives x -5..10 (width 15)
    // and y 0..22 (height 22).
    k_square.unite(ae::Rect(-5, 2, 3, 20), &united);
    EXPECT_EQ(united, ae::Rect(-5, 0, 15, 22));
    k_square.unite(united, nullptr);
}

TEST(RectTest, EqualityAndZeroAllowForRounding) {
    EXPECT_EQ(ae::Rect(0, 0, 1, 1), ae::Rect(0.0000005f, 0, 1, 1));
    // A difference of 5e-7 counts as equal, but a difference of 1e-5 does not.
    EXPECT_NE(ae::Rect(0, 0, 1, 1), ae::Rect(0.00001f, 0, 1, 1));
    EXPECT_TRUE(ae::Rect::zero().is_zero());
    EXPECT_TRUE(ae::Rect(0.0000005f, 0, 0, 0).is_zero());
    // The two-argument constructor sets only the size, 4×3. After moving the origin to (1, 2), the
    // maximum corner is (5, 5).
    EXPECT_FALSE(ae::Rect(4, 3).is_zero());
    ae::Rect moved(4, 3);
    moved.set_origin(1, 2);
    EXPECT_EQ(moved.get_max_x(), 5.0f);
    EXPECT_EQ(moved.get_max_y(), 5.0f);
}

}  // namespace
