/*
 * Holds one pointer's touch sample and fills its readable phase name from the phase value when the
 * event is built, so scripts get the name without converting it themselves.
 */
#include "engine/base/data/touch_event.h"

namespace ae {

namespace {

const char* phase_name_of(TouchPhase phase) {
    // Covers the four known phases; any other value, such as an out-of-range int cast from the
    // Java side, falls past the switch.
    switch (phase) {
        case TOUCH_PHASE_BEGIN: return "touch_begin";
        case TOUCH_PHASE_MOVE: return "touch_move";
        case TOUCH_PHASE_END: return "touch_end";
        case TOUCH_PHASE_CANCEL: return "touch_cancel";
    }
    // An unknown phase gets the empty name instead of failing, so a bad raw value still produces a
    // usable event.
    return "";
}

}  // namespace

TouchEvent::TouchEvent(unsigned int touch_id, float x, float y, float delta_x, float delta_y, int64_t time,
                       TouchPhase phase, float pressure)
    : touch_id(touch_id),
      x(x),
      y(y),
      delta_x(delta_x),
      delta_y(delta_y),
      time(time),
      phase(phase),
      phase_name(phase_name_of(phase)),
      pressure(pressure) {}

std::string TouchEvent::get_phase_string() const { return phase_name_of(phase); }

}  // namespace ae
