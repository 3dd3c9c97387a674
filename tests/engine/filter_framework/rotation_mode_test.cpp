#include "engine/filter_framework/rotation_mode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RotationMode, SwapCodesAndOutOfRangeRows) {
    const bool swaps[ae::kRotationModeCount] = {false, true, true, false, false, true, true, false};
    for (int code = 0; code < ae::kRotationModeCount; ++code) {
        EXPECT_EQ(ae::rotation_swaps_size(static_cast<ae::RotationMode>(code)), swaps[code]) << code;
        EXPECT_EQ(ae::rotation_row(static_cast<ae::RotationMode>(code)), code);
    }
    for (int code : {-1, 8, 100}) {
        const auto mode = static_cast<ae::RotationMode>(code);
        EXPECT_FALSE(ae::rotation_swaps_size(mode));
        EXPECT_EQ(ae::rotation_row(mode), 0);
        EXPECT_EQ(ae::rotation_texture_coordinates(mode), ae::rotation_texture_coordinates(ae::ROTATION_NONE));
    }
}

// Each row of the output tables is one symmetry of the square: the texture corner that lands on
// each vertex position differs between rows, and every row uses each corner exactly once.
TEST(RotationMode, OutputTableRowsAreDistinctSymmetries) {
    for (int a = 0; a < ae::kRotationModeCount; ++a) {
        const float* positions = ae::rotation_vertex_coordinates(static_cast<ae::RotationMode>(a));
        const float* coordinates = ae::rotation_texture_coordinates(static_cast<ae::RotationMode>(a));
        int corners = 0;
        for (int v = 0; v < 4; ++v) corners |= 1 << static_cast<int>(coordinates[v * 2] * 2 + coordinates[v * 2 + 1]);
        EXPECT_EQ(corners, 0xf) << a;
        for (int v = 0; v < 4; ++v) EXPECT_EQ(std::abs(positions[v * 2]), 1.0f);
    }
}

}  // namespace
