/*
 * Checks that TouchEvent keeps each constructor argument in its field and names its phase: phases
 * 0 to 3 give the four touch names and any other value gives an empty string.
 */
#include "engine/base/data/touch_event.h"

#include <gtest/gtest.h>

namespace {

TEST(TouchEvent, CarriesEveryFieldAndNamesItsPhase) {
    // Arguments in order: id, x, y, delta x, delta y, time, phase, pressure.
    const ae::TouchEvent event(7u, 10.5f, 20.25f, -1.5f, 2.0f, 1700000000123LL, ae::TOUCH_PHASE_MOVE, 0.75f);
    EXPECT_EQ(event.touch_id, 7u);
    EXPECT_FLOAT_EQ(event.x, 10.5f);
    EXPECT_FLOAT_EQ(event.y, 20.25f);
    EXPECT_FLOAT_EQ(event.delta_x, -1.5f);
    EXPECT_FLOAT_EQ(event.delta_y, 2.0f);
    EXPECT_EQ(event.time, 1700000000123LL);
    EXPECT_EQ(event.phase, ae::TOUCH_PHASE_MOVE);
    EXPECT_FLOAT_EQ(event.pressure, 0.75f);
    EXPECT_EQ(event.get_phase_string(), "touch_move");
}

TEST(TouchEvent, PhaseNames) {
    struct Case {
        int phase;
        const char* name;
    };
    const Case cases[] = {
        {0, "touch_begin"}, {1, "touch_move"}, {2, "touch_end"}, {3, "touch_cancel"}, {4, ""}, {-1, ""},
    };
    for (const Case& c : cases) {
        const ae::TouchEvent event(0u, 0, 0, 0, 0, 0, static_cast<ae::TouchPhase>(c.phase), 0);
        EXPECT_EQ(event.get_phase_string(), c.name) << c.phase;
    }
}

}  // namespace
