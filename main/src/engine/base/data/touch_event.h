// One touch of one pointer as the Java side reports it. A shared record: the application runtime
// hands it to scripts and the interaction code reads it, so it lives below both.
#pragma once

#include <cstdint>
#include <string>

namespace ae {

// Fixed underlying type: the platform casts the Java side's raw int, which may be out of range.
enum TouchPhase : int {
    TOUCH_PHASE_BEGIN = 0,
    TOUCH_PHASE_MOVE = 1,
    TOUCH_PHASE_END = 2,
    TOUCH_PHASE_CANCEL = 3,
};

class TouchEvent {
public:
    TouchEvent(unsigned int touch_id, float x, float y, float delta_x, float delta_y, int64_t time,
               TouchPhase phase, float pressure);

    // The name of the phase value, empty for a phase outside the four known ones. Taken from the
    // value rather than `phase_name`, which scripts may overwrite.
    std::string get_phase_string() const;

    unsigned int touch_id;
    float x;
    float y;
    // Movement since the pointer's previous event.
    float delta_x;
    float delta_y;
    // 64 bits on every ABI, so a millisecond clock does not wrap on 32-bit devices.
    int64_t time;
    TouchPhase phase;
    std::string phase_name;
    float pressure;
};

}  // namespace ae
