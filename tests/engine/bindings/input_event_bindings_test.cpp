// Touch and gesture events lent to script handlers, and the landmark store's intake switch.
#include <gtest/gtest.h>

#include "app_script.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/data/landmark.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"

namespace ae::test {
namespace {

class InputEventBindings : public AppScriptTest {
protected:
    // Pushes the named global, registers it through lua_ref_function and pops it again, so the
    // stack ends as it began; the returned number is what invoke_lua_callback takes, and the
    // global must already hold a function defined by an earlier run.
    int keep(const char* global_name) {
        lua_getglobal(state(), global_name);
        int number = lua_ref_function(state(), -1);
        lua_pop(state(), 1);
        return number;
    }
};

// The handler keeps the event, reads and writes its fields and tries wrong types; once the phase
// field is written, it and get_phase_string disagree, because the method still reports the event's
// own phase.
TEST_F(InputEventBindings, TouchHandlersReadAndWriteTheLentEvent) {
    ASSERT_TRUE(run(R"(
        function on_touch(e)
            kept = e
            before = e.phase .. "/" .. e:get_phase_string()
            e.phase = "touch_move"
            after = e.phase .. "/" .. e:get_phase_string()
            e.touch_id = 3.9
            e.time = -1.5
            e.x = true
            e.phase = nil
            fields = string.format("%g %g %g %g %g %g", e.touch_id, e.time, e.x, e.y, e.delta_x, e.pressure)
            cleared = e.phase
        end
    )"));
    // Touch id 7, position (10.5, 20), delta_x 1, phase end and pressure 0.5; the event lives in
    // this stack frame and is lent to the script for the call only.
    TouchEvent event(7, 10.5f, 20.0f, 1.0f, 2.0f, 1234, TOUCH_PHASE_END, 0.5f);
    LogCapture log;
    // The second argument names the type that the pointer is handed to the script as.
    EXPECT_TRUE(vm->get_lua_handler()->invoke_lua_callback(keep("on_touch"), "<ae::TouchEvent>", &event));
    EXPECT_EQ(global("before"), "touch_end/touch_end");
    EXPECT_EQ(global("after"), "touch_move/touch_end");
    // 3.9 is stored as 3 and -1.5 as -1, both truncated toward zero, while x keeps 10.5 because
    // the boolean was refused.
    EXPECT_EQ(global("fields"), "3 -1 10.5 20 1 0.5");
    // Assigning nil to phase leaves it reading as an empty string.
    EXPECT_EQ(global("cleared"), "");
    EXPECT_TRUE(log.contains("'#vinvalid type in variable assignment.'|argument type:number|argument #2|"));
    EXPECT_EQ(event.touch_id, 3u);
    EXPECT_EQ(event.time, -1);

    // Kept past the call, the event reads as a null self instead of the engine's freed record (the
    // self error hands back the last argument, the field name).
    ASSERT_TRUE(run("late = kept.x"));
    EXPECT_EQ(global("late"), "x");
    EXPECT_TRUE(log.contains("invalid 'self' in accessing variable 'x''"));

    // Phase value 7 has no name, so get_phase_string answers with an empty string.
    TouchEvent odd(1, 0, 0, 0, 0, 0, static_cast<TouchPhase>(7), 0);
    ASSERT_TRUE(run("function phase_of(e) odd_phase = e:get_phase_string() end"));
    vm->get_lua_handler()->invoke_lua_callback(keep("phase_of"), "<ae::TouchEvent>", &odd);
    EXPECT_EQ(global("odd_phase"), "");
}

TEST_F(InputEventBindings, GestureHandlersReadKindsPositionsAndAngles) {
    ASSERT_TRUE(run(R"(
        seen = {}
        function on_gesture(e)
            seen[#seen + 1] = string.format("%s %s %g %g,%g", e.type, e.swipe_direction, e.delta_angle, e.pos.x, e.pos.y)
            kept_pos = e.pos
            e.type = "renamed"
            renamed = e.type .. "/" .. e:get_type_string()
            e.pos = 5
        end
    )"));
    // Registered once; the same reference serves all three events.
    const int handler = keep("on_gesture");
    // e.pos reads as the midpoint of the seventh/eighth and eleventh/twelfth arguments: (0, 0) and
    // (10, 20) give 5,10 here, and (2, 2) and (4, 4) give 3,3 for the rotate. The last argument
    // shows as delta_angle for the rotate (0.5), while the pinch's 0.7 reads as 0.
    GestureEvent pinch(GESTURE_TWO_FINGER_PINCH, 1, 0, 1, -1, false, 0, 0, 0, 0, 10, 20, 0, 0, 0.7f);
    GestureEvent rotate(GESTURE_TWO_FINGER_ROTATE, 1, 0, 1, -1, false, 2, 2, 0, 0, 4, 4, 0, 0, 0.5f);
    GestureEvent clear(GESTURE_CLEAR, 1, -1, -1, -1, false, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    LogCapture log;
    for (GestureEvent* event : {&pinch, &rotate, &clear}) {
        vm->get_lua_handler()->invoke_lua_callback(handler, "<ae::GestureEvent>", event);
    }
    ASSERT_TRUE(run("r = table.concat(seen, '|')"));
    EXPECT_EQ(global("r"),
              "gesture_two_finger_pinch swipe_none 0 5,10|gesture_two_finger_rotate swipe_none 0.5 3,3|"
              "gesture_clear swipe_none 0 0,0");
    // renamed comes from the last event handled, the clear; writing e.type changes the field but
    // not what get_type_string reports.
    EXPECT_EQ(global("renamed"), "renamed/gesture_clear");
    EXPECT_TRUE(log.contains("'#vinvalid type in variable assignment.'|argument type:ae::ARVec2|argument #2|"));
    // The number refused for pos leaves it at zero.
    EXPECT_EQ(clear.pos.x, 0.0f);

    // Cleared so that the check below can only match the late read.
    log.clear();
    // kept_pos refers into the last event, which is gone once its call has returned.
    ASSERT_TRUE(run("late = kept_pos.x"));
    EXPECT_EQ(global("late"), "x");
    EXPECT_TRUE(log.contains("invalid 'self' in accessing variable 'x''"));
}

TEST_F(InputEventBindings, LandmarkStoreIntakeIsSwitchedFromScripts) {
    LogCapture log;
    // get_instance hands back one object each time; 1.9 reaches the store as 1, a nil self logs
    // and returns the last argument 0, and a string argument is refused with a log.
    ASSERT_TRUE(run(R"(
        same = ae.LandMark:get_instance() == ae.LandMark:get_instance()
        constants = ae.LandMark.RUNNING .. "," .. ae.LandMark.PAUSE
        ae.LandMark:get_instance():set_data_update_state(1.9)
        self_error = ae.LandMark.set_data_update_state(nil, 0)
        ae.LandMark:get_instance():set_data_update_state("x")
    )"));
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("constants"), "0,1");
    EXPECT_TRUE(log.contains("landmark debug: update state 1\n"));
    EXPECT_EQ(global("self_error"), "0");
    EXPECT_TRUE(log.contains("invalid 'self' in function 'set_data_update_state''"));
    EXPECT_TRUE(log.contains("'set_data_update_state'.'|argument type:number|argument #2|"));
    // Sets the singleton back to RUNNING (0) after the 1 stored above.
    ASSERT_TRUE(run("ae.LandMark:get_instance():set_data_update_state(ae.LandMark.RUNNING)"));
}

}  // namespace
}  // namespace ae::test
