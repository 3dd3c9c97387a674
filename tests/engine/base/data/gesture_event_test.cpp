/*
 * Checks how ae::GestureEvent turns a kind code, touch ids and coordinates into a name, a
 * category, touch points, a centre, a swipe direction and a rotation angle. Every event is built
 * through make, so all of them share a time stamp of 1234 and a set flag. A second id of -1 gives
 * a one-finger event, and any other id gives a second touch. The kind GESTURE_NONE gives an event
 * that keeps none of its inputs.
 */
#include "engine/base/data/gesture_event.h"

#include <gtest/gtest.h>

namespace {

// The p and q values differ between the touches (0.5 and 0.25 for the first, 1.5 and 1.25 for the
// second), so a check can tell which touch a field came from.
ae::GestureEvent make(int kind, int id1, float x1, float y1, int id2, float x2, float y2, int direction = 0,
                      float angle = 0.0f) {
    return ae::GestureEvent(kind, 1234, id1, id2, direction, true, x1, y1, 0.5f, 0.25f, x2, y2, 1.5f, 1.25f,
                            angle);
}

TEST(GestureEvent, NamesAndCategoriesOfEveryKind) {
    struct Case {
        int kind;
        const char* name;
        int category;
    };
    // Kinds 0 to 3 are category 2 and kinds 4 to 9 are category 1. Both 10 and -5 give
    // "gesture_none" with category 1.
    const Case cases[] = {
        {0, "gesture_click", 2},
        {1, "gesture_double_click", 2},
        {2, "gesture_long_press", 2},
        {3, "gesture_swipe", 2},
        {4, "gesture_single_finger_scroll", 1},
        {5, "gesture_two_finger_scroll", 1},
        {6, "gesture_two_finger_pinch", 1},
        {7, "gesture_two_finger_unpinch", 1},
        {8, "gesture_two_finger_rotate", 1},
        {9, "gesture_clear", 1},
        {10, "gesture_none", 1},
        {-5, "gesture_none", 1},
    };
    for (const Case& c : cases) {
        // With a second id of -1 there is only one touch, so only the kind decides the name and
        // the category.
        const ae::GestureEvent event = make(c.kind, 0, 1, 1, -1, 0, 0);
        EXPECT_EQ(event.get_type_string(), c.name) << c.kind;
        EXPECT_EQ(event.type, c.name) << c.kind;
        EXPECT_EQ(event.get_category(), c.category) << c.kind;
    }
}

TEST(GestureEvent, OneFingerClick) {
    // The second coordinates (9, 9) are dropped because the second id is -1, so pos is the single
    // touch.
    const ae::GestureEvent event = make(ae::GESTURE_CLICK, 3, 100, 200, -1, 9, 9);
    ASSERT_EQ(event.get_touch_points().size(), 1u);
    const ae::GestureTouchPoint& point = event.get_touch_points()[0];
    EXPECT_EQ(point.id, 3);
    EXPECT_FLOAT_EQ(point.x, 100);
    EXPECT_FLOAT_EQ(point.y, 200);
    EXPECT_FLOAT_EQ(point.p, 0.5f);
    EXPECT_FLOAT_EQ(point.q, 0.25f);
    EXPECT_EQ(event.get_finger_count(), 1);
    EXPECT_FLOAT_EQ(event.pos.x, 100);
    EXPECT_FLOAT_EQ(event.pos.y, 200);
    EXPECT_EQ(event.time, 1234);
    EXPECT_TRUE(event.get_flag());
    EXPECT_EQ(event.get_swipe_direction_code(), ae::SWIPE_NONE);
    EXPECT_EQ(event.swipe_direction, "swipe_none");
    EXPECT_FLOAT_EQ(event.delta_angle, 0.0f);
}

TEST(GestureEvent, TwoFingersCentreAndCopy) {
    // For two fingers, pos and get_center give the midpoint: ((0 + 10) / 2, (0 + 20) / 2) = (5,
    // 10).
    const ae::GestureEvent pinch = make(ae::GESTURE_TWO_FINGER_PINCH, 0, 0, 0, 1, 10, 20);
    EXPECT_EQ(pinch.get_finger_count(), 2);
    EXPECT_FLOAT_EQ(pinch.pos.x, 5);
    EXPECT_FLOAT_EQ(pinch.pos.y, 10);
    float centre[2] = {-1, -1};
    ASSERT_TRUE(pinch.get_center(centre));
    EXPECT_FLOAT_EQ(centre[0], 5);
    EXPECT_FLOAT_EQ(centre[1], 10);

    const ae::GestureEvent copy(pinch);
    EXPECT_EQ(copy.type, pinch.type);
    ASSERT_EQ(copy.get_touch_points().size(), 2u);
    EXPECT_FLOAT_EQ(copy.get_touch_points()[1].q, 1.25f);
    EXPECT_FLOAT_EQ(copy.pos.y, 10);
}

TEST(GestureEvent, SwipeDirectionsAndRotationAngle) {
    struct Case {
        int kind;
        int direction;
        const char* name;
        int stored;
    };
    // Directions 0 to 3 give right, left, up and down. Code 7 is stored as given but named
    // "swipe_none". A click stores -1 whatever direction it was given.
    const Case cases[] = {
        {ae::GESTURE_SWIPE, 0, "swipe_right", 0},
        {ae::GESTURE_SWIPE, 1, "swipe_left", 1},
        {ae::GESTURE_SWIPE, 2, "swipe_up", 2},
        {ae::GESTURE_SWIPE, 3, "swipe_down", 3},
        {ae::GESTURE_SWIPE, 7, "swipe_none", 7},
        // Only a swipe keeps its direction.
        {ae::GESTURE_CLICK, 2, "swipe_none", -1},
    };
    for (const Case& c : cases) {
        const ae::GestureEvent event = make(c.kind, 0, 1, 1, -1, 0, 0, c.direction, 0.5f);
        EXPECT_EQ(event.swipe_direction, c.name) << c.direction;
        EXPECT_EQ(event.get_swipe_direction_code(), c.stored) << c.direction;
        // The 0.5 angle passed in is dropped for each of these kinds.
        EXPECT_FLOAT_EQ(event.delta_angle, 0.0f);
    }
    const ae::GestureEvent rotate = make(ae::GESTURE_TWO_FINGER_ROTATE, 0, 0, 0, 1, 2, 2, 0, 0.5f);
    EXPECT_FLOAT_EQ(rotate.delta_angle, 0.5f);
    EXPECT_EQ(rotate.swipe_direction, "swipe_none");
}

TEST(GestureEvent, UnsetKindCarriesNothing) {
    // Every input is discarded here: time 0, no touches, flag false, and an empty swipe_direction
    // rather than "swipe_none". get_center returns false and leaves the buffer alone.
    const ae::GestureEvent event = make(ae::GESTURE_NONE, 3, 100, 200, 4, 5, 6, 1, 0.5f);
    EXPECT_EQ(event.type, "gesture_none");
    EXPECT_EQ(event.time, 0);
    EXPECT_TRUE(event.get_touch_points().empty());
    EXPECT_EQ(event.get_finger_count(), 0);
    EXPECT_FALSE(event.get_flag());
    EXPECT_EQ(event.swipe_direction, "");
    EXPECT_FLOAT_EQ(event.pos.x, 0);
    float centre[2] = {-1, -1};
    EXPECT_FALSE(event.get_center(centre));
    EXPECT_FLOAT_EQ(centre[0], -1);
}

}  // namespace
