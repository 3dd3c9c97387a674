/*
 * Sets up the script log that note appends to, as comma-joined arguments closed by a semicolon,
 * sends single touch events to the scene's input controller, and reads and empties that log.
 */
#include "touch_fixture.h"

#include "engine/input/input_controller.h"
#include "engine/log/constants.h"

namespace ae::test {

TouchTest::TouchTest() {
    Constants::compatible_version = "2.0.0";
    EXPECT_TRUE(host.vm.do_string("log = ''\n"
                                  "function note(...) log = log .. table.concat({...}, ',') .. ';' end\n"));
}

void TouchTest::touch(unsigned int id, float x, float y, int phase) {
    const TouchEvent event(id, x, y, 0, 0, 0, TouchPhase(phase), 1.0f);
    scene->get_input_controller()->on_touch(&event);
}

std::string TouchTest::take_log() {
    const std::string log = script("log");
    EXPECT_TRUE(host.vm.do_string("log = ''"));
    return log;
}

}  // namespace ae::test
