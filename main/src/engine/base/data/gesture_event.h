// One recognised gesture as the Java side reports it: its kind, the one or two fingers involved and
// the kind's extra value (swipe direction, rotation angle). Shared by the application runtime, which
// passes it to scripts, and the gesture controller of the interaction code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math/ar_vec2.h"

namespace ae {

enum GestureType : int {
    GESTURE_NONE = -1,
    GESTURE_CLICK = 0,
    GESTURE_DOUBLE_CLICK = 1,
    GESTURE_LONG_PRESS = 2,
    GESTURE_SWIPE = 3,
    GESTURE_SINGLE_FINGER_SCROLL = 4,
    GESTURE_TWO_FINGER_SCROLL = 5,
    GESTURE_TWO_FINGER_PINCH = 6,
    GESTURE_TWO_FINGER_UNPINCH = 7,
    GESTURE_TWO_FINGER_ROTATE = 8,
    GESTURE_CLEAR = 9,
};

enum SwipeDirection : int {
    SWIPE_NONE = -1,
    SWIPE_RIGHT = 0,
    SWIPE_LEFT = 1,
    SWIPE_UP = 2,
    SWIPE_DOWN = 3,
};

// Gestures made of one discrete action versus those that go on over several events.
enum GestureCategory : int {
    GESTURE_CATEGORY_CONTINUOUS = 1,
    GESTURE_CATEGORY_DISCRETE = 2,
};

enum GesturePhase : int {
    GESTURE_PHASE_BEGIN = 1,
    GESTURE_PHASE_MOVE = 2,
    GESTURE_PHASE_END = 3,
};

// One finger of a gesture. `p` and `q` are carried exactly as the platform passed them: the
// finger's movement in pixels since the previous event.
struct GestureTouchPoint {
    int id;
    float x;
    float y;
    float p;
    float q;
};

class GestureEvent {
public:
    // A negative finger id means that finger is absent. `swipe_direction` is kept only for a swipe and
    // `angle` only for a rotation.
    GestureEvent(int kind, int64_t time, int id1, int id2, int swipe_direction, bool flag, float x1, float y1,
                 float p1, float q1, float x2, float y2, float p2, float q2, float angle);

    // The name of the kind; taken from the kind rather than `type`, which scripts may overwrite.
    std::string get_type_string() const;
    int get_category() const;
    // The mean position of the fingers; false (and `out` untouched) when the gesture has none.
    bool get_center(float out[2]) const;

    int get_kind() const { return _kind; }
    int get_swipe_direction_code() const { return _swipe_direction; }
    int get_finger_count() const { return _finger_count; }
    bool get_flag() const { return _flag; }
    const std::vector<GestureTouchPoint>& get_touch_points() const { return _touch_points; }
    // Where the event falls in a continuous gesture (GesturePhase); the gesture controller writes
    // it, 0 until then.
    int get_phase() const { return _phase; }
    void set_phase(int phase) { _phase = phase; }

    // The fields scripts read.
    std::string type;
    std::string swipe_direction;
    float delta_angle = 0.0f;
    int64_t time = 0;
    ARVec2 pos;

private:
    int _kind = GESTURE_NONE;
    int _swipe_direction = SWIPE_NONE;
    int _finger_count = 0;
    bool _flag = false;
    int _phase = 0;
    std::vector<GestureTouchPoint> _touch_points;
};

}  // namespace ae
