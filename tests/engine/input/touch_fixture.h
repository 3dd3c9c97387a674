// Touches on a script scene of 1000 x 1000 pixels (the gesture scene: a camera 1000 above the
// ground looking down, a real script VM, the platform's messages recorded). The script keeps a
// log that its handlers append to; touches go in as the application's touch callback hands them.
#pragma once

#include <string>

#include "engine/base/data/touch_event.h"
#include "gesture_fixture.h"

namespace ae::test {

class TouchTest : public GestureTest {
public:
    TouchTest();

    // One touch through the scene's input controller.
    void touch(unsigned int id, float x, float y, int phase);
    void begin(unsigned int id, float x, float y) { touch(id, x, y, TOUCH_PHASE_BEGIN); }
    void move(unsigned int id, float x, float y) { touch(id, x, y, TOUCH_PHASE_MOVE); }
    void end(unsigned int id, float x, float y) { touch(id, x, y, TOUCH_PHASE_END); }
    // The script's log, emptied.
    std::string take_log();
};

}  // namespace ae::test
