#include "engine/base/application/frame_step.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameStep, MillisecondsComeBackThroughTheFloatRate) {
    struct Case {
        uint32_t delta;
        int milliseconds;
    };
    // The round trip through the single-precision rate loses one millisecond for some deltas.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 4}, {8, 8}, {16, 16}, {25, 25}, {32, 32}, {33, 32}};
    for (const Case& c : cases) {
        const ae::FrameStep step = ae::frame_step_from_delta(c.delta);
        EXPECT_EQ(step.milliseconds, c.milliseconds) << "delta " << c.delta;
        EXPECT_EQ(step.rate, static_cast<float>(1.0 / c.delta)) << "delta " << c.delta;
    }
}

}  // namespace
