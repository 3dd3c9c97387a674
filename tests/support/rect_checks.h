// Screen rectangles compared value by value, each to within float rounding of the expected pixels.
#pragma once

#include <gtest/gtest.h>

#include "engine/rendering/geometry/rect.h"

namespace ae::test {

inline void expect_rect(const Rect& rect, float x, float y, float width, float height) {
    EXPECT_FLOAT_EQ(rect.x, x);
    EXPECT_FLOAT_EQ(rect.y, y);
    EXPECT_FLOAT_EQ(rect.width, width);
    EXPECT_FLOAT_EQ(rect.height, height);
}

}  // namespace ae::test
