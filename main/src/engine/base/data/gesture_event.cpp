/*
 * Builds GestureEvent from the raw values the platform reports. The constructor fills the
 * script-visible fields (type name, time, centre position, swipe name, rotation angle) and the
 * private state (finger points, finger count, flag). Kind and direction become names through
 * switch tables, and unknown values map to the "_none" names. The category splits kinds at
 * GESTURE_SWIPE.
 */
#include "engine/base/data/gesture_event.h"

namespace ae {

namespace {

// GESTURE_NONE and any value outside the enum both fall to "gesture_none".
const char* gesture_name(int kind) {
    switch (kind) {
        case GESTURE_CLICK: return "gesture_click";
        case GESTURE_DOUBLE_CLICK: return "gesture_double_click";
        case GESTURE_LONG_PRESS: return "gesture_long_press";
        case GESTURE_SWIPE: return "gesture_swipe";
        case GESTURE_SINGLE_FINGER_SCROLL: return "gesture_single_finger_scroll";
        case GESTURE_TWO_FINGER_SCROLL: return "gesture_two_finger_scroll";
        case GESTURE_TWO_FINGER_PINCH: return "gesture_two_finger_pinch";
        case GESTURE_TWO_FINGER_UNPINCH: return "gesture_two_finger_unpinch";
        case GESTURE_TWO_FINGER_ROTATE: return "gesture_two_finger_rotate";
        case GESTURE_CLEAR: return "gesture_clear";
        default: return "gesture_none";
    }
}

const char* swipe_name(int direction) {
    switch (direction) {
        case SWIPE_RIGHT: return "swipe_right";
        case SWIPE_LEFT: return "swipe_left";
        case SWIPE_UP: return "swipe_up";
        case SWIPE_DOWN: return "swipe_down";
        default: return "swipe_none";
    }
}

// Kinds 0 to 3 (click to swipe) are discrete and 4 upward are continuous. A kind of -1 becomes
// 4294967295 as unsigned and so counts as continuous.
int category_of(int kind) {
    // Taken as unsigned so that every negative kind falls on the continuous side.
    return static_cast<unsigned int>(kind) <= GESTURE_SWIPE ? GESTURE_CATEGORY_DISCRETE
                                                             : GESTURE_CATEGORY_CONTINUOUS;
}

}  // namespace

// type is set in the initializer list, so even a GESTURE_NONE event, which returns early, carries
// its name.
GestureEvent::GestureEvent(int kind, int64_t time, int id1, int id2, int swipe_direction, bool flag, float x1,
                           float y1, float p1, float q1, float x2, float y2, float p2, float q2, float angle)
    : type(gesture_name(kind)), _kind(kind) {
    // An unset gesture carries nothing else, not even its time or the swipe name.
    if (kind == GESTURE_NONE) return;
    this->time = time;
    // Each finger with a non-negative id is appended in argument order, first then second.
    if (id1 >= 0) {
        _touch_points.push_back({id1, x1, y1, p1, q1});
        _finger_count = 1;
    }
    if (id2 >= 0) {
        _touch_points.push_back({id2, x2, y2, p2, q2});
        _finger_count = 2;
    }
    float center[2];
    // With no finger, get_center fails and pos keeps its default value.
    if (get_center(center)) pos = ARVec2(center[0], center[1]);
    if (kind == GESTURE_SWIPE) _swipe_direction = swipe_direction;
    // Runs for every kind except GESTURE_NONE; for any kind other than a swipe, _swipe_direction
    // is still SWIPE_NONE, so the name is "swipe_none".
    this->swipe_direction = swipe_name(_swipe_direction);
    if (kind == GESTURE_TWO_FINGER_ROTATE) delta_angle = angle;
    _flag = flag;
}

int GestureEvent::get_category() const { return category_of(_kind); }

// Unweighted mean of the finger positions: fingers at (0, 0) and (10, 20) give (5, 10).
bool GestureEvent::get_center(float out[2]) const {
    if (_touch_points.empty()) return false;
    float sum_x = 0.0f;
    float sum_y = 0.0f;
    for (const GestureTouchPoint& point : _touch_points) {
        sum_x += point.x;
        sum_y += point.y;
    }
    const float count = static_cast<float>(_touch_points.size());
    out[0] = sum_x / count;
    out[1] = sum_y / count;
    return true;
}

// Read from _kind, so it stays correct after scripts rewrite the public type field.
std::string GestureEvent::get_type_string() const { return gesture_name(_kind); }

}  // namespace ae
