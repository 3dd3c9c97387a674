#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/input/hit_result.h"

namespace {

TEST(HitResultTest, SortsNearestFirstWithNaNLast) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ae::HitResult result;
    // Enough entries for the sort to leave insertion sort, where a comparison that is no strict
    // weak order can run past the ends.
    for (int i = 0; i < 64; ++i) result.entries.push_back({nullptr, nullptr, (i % 3 == 0) ? nan : float((i * 37) % 64)});
    result.sort_by_distance();
    for (size_t i = 1; i < result.entries.size(); ++i) {
        const float a = result.entries[i - 1].distance;
        const float b = result.entries[i].distance;
        EXPECT_TRUE(std::isnan(b) || a <= b) << i;
    }
    EXPECT_TRUE(std::isnan(result.entries.back().distance));
}

TEST(HitResultTest, GetHitRefusesIndicesOutsideTheEntries) {
    ae::HitResult result;
    EXPECT_EQ(result.get_hit(0), nullptr);
    result.entries.push_back({nullptr, nullptr, 3});
    EXPECT_EQ(result.get_hit(-1), nullptr);
    EXPECT_EQ(result.get_hit(1), nullptr);
    ASSERT_NE(result.get_hit(0), nullptr);
    EXPECT_EQ(result.get_hit(0)->distance, 3);
}

}  // namespace
