// Buttons and joysticks driven by touches on a 1000 x 1000 screen, with their script calls and
// platform messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/button.h"
#include "engine/input/input_controller.h"
#include "engine/input/joystick.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/hud_component.h"
#include "engine/warpper/ar_node.h"
#include "touch_fixture.h"

namespace ae::test {
namespace {

// Adds helpers that register a button or a joystick with the scene's input controller, wiring
// their script callbacks so the expected logs show each note as its arguments joined by commas and
// closed by a semicolon.
class WidgetTouchTest : public TouchTest {
public:
    WidgetTouchTest() {
        // Two script functions: state_changed notes the state word, and moved notes x and y
        // formatted to two decimals, so a value of 0.7071 logs as "0.71".
        EXPECT_TRUE(host.vm.do_string("function state_changed(word) note(word) end\n"
                                      "function moved(x, y) note(string.format('%.2f', x), string.format('%.2f', y)) end\n"));
    }

    // A button at (100, 100, 200, 100) drawn by an entity of the scene whose node reports its state
    // changes to the script (unless `handler` is false).
    std::shared_ptr<Button> button(const std::string& name, bool handler = true) {
        auto* entity = new Entity(name);
        scene->add_entity(entity);
        // With no handler on the node, state changes still happen but reach no script, so that
        // button adds nothing to the log.
        if (handler) scene->node_with_name(name)->set_interaction_event_handler("button_state_changed", keep("state_changed"));
        auto made = std::make_shared<Button>();
        made->set_name(name);
        made->set_entity(entity);
        // Region in screen ratios: on the 1000 x 1000 screen, 0.1, 0.1, 0.2, 0.1 spans x 100..300
        // and y 100..200.
        made->set_region(0.1f, 0.1f, 0.2f, 0.1f, nullptr);
        // Only buttons added to the controller receive the fixture's touches.
        scene->get_input_controller()->add_button(made);
        return made;
    }
    // A joystick with its base at (100, 500, 200, 200), radius 100, its knob a quarter of it.
    std::shared_ptr<Joystick> joystick(const std::string& name) {
        auto made = std::make_shared<Joystick>();
        made->set_name(name);
        // Base in screen ratios: x 100, y 500, 200 wide and high, so its centre is (200, 600).
        made->set_outer_geometry(0.1f, 0.5f, 0.2f, 0.2f);
        // Knob in ratios of the base: 0.375 * 200 = 75 and 0.25 * 200 = 50, so a 50-pixel knob
        // whose centre (75 + 25 = 100) is the base's centre.
        made->set_inner_geometry(0.375f, 0.375f, 0.25f, 0.25f);
        made->set_update_handler(keep("moved"));
        scene->get_input_controller()->add_joystick(made);
        return made;
    }
};

// Each case plays touches on a new button, then checks the final state and the log, and that no
// AR_MSG_EVENT reached the platform.
TEST_F(WidgetTouchTest, ButtonStates) {
    struct Case {
        const char* name;
        std::function<void(WidgetTouchTest&, Button&)> play;
        int state;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"a begin on the corner makes it active until that touch ends, wherever it moves",
         [](WidgetTouchTest& t, Button& b) {
             // (300, 200) is the region's far corner, so its right and bottom edges count as
             // inside.
             t.begin(1, 300, 200);
             EXPECT_EQ(b.get_state(), BUTTON_ACTIVE);
             t.move(1, 500, 500);
             EXPECT_EQ(b.get_state(), BUTTON_ACTIVE);
             t.end(1, 500, 500);
         },
         BUTTON_NORMAL, "active;normal;"},
        {"a second touch on an active button changes nothing, nor does its end",
         [](WidgetTouchTest& t, Button& b) {
             // Touch 2 begins inside while touch 1 holds the button; the button keeps touch 1 and
             // logs nothing more, even when touch 2 ends.
             t.begin(1, 150, 150);
             t.begin(2, 160, 150);
             t.move(2, 170, 150);
             t.end(2, 170, 150);
             EXPECT_EQ(b.get_touch_id(), 1);
         },
         BUTTON_ACTIVE, "active;"},
        {"a touch sliding on gives hover, off normal, and on again hover",
         [](WidgetTouchTest& t, Button& b) {
             t.begin(1, 50, 50);
             t.move(1, 150, 150);
             EXPECT_EQ(b.get_state(), BUTTON_HOVER);
             // A move that stays inside while hovering logs nothing, and so does a move of touch
             // 2, which never began.
             t.move(1, 180, 150);
             t.move(2, 190, 150);
             t.move(1, 50, 50);
             t.move(1, 150, 150);
         },
         BUTTON_HOVER, "hover;normal;hover;"},
        {"a begin outside does nothing, and a hover ends with its touch",
         [](WidgetTouchTest& t, Button&) {
             // 301 is one pixel past the right edge, so this begin misses; the later move inside
             // gives hover, and the cancel returns to normal.
             t.begin(1, 301, 200);
             t.move(1, 200, 150);
             t.touch(1, 200, 150, TOUCH_PHASE_CANCEL);
         },
         BUTTON_NORMAL, "hover;normal;"},
        {"a phase beyond the known ones ends the touch", [](WidgetTouchTest& t, Button&) {
             t.begin(1, 150, 150);
             // Phase 42 is none of the named phases and is handled as an end.
             t.touch(1, 150, 150, 42);
         },
         BUTTON_NORMAL, "active;normal;"},
        {"touches at coordinates no screen has are outside", [](WidgetTouchTest& t, Button&) {
             // A NaN coordinate and ±1e30 both fall outside the region, so nothing changes and
             // nothing is logged.
             t.begin(1, NAN, 150);
             t.move(2, 1e30f, -1e30f);
         },
         BUTTON_NORMAL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_scene();
        auto made = button("btn");
        c.play(*this, *made);
        EXPECT_EQ(made->get_state(), c.state);
        EXPECT_EQ(take_log(), c.log);
        EXPECT_TRUE(port.of_type(AR_MSG_EVENT).empty());
    }
}

// Without a texture for the look, without a handler, or without the entity, the state still follows
// the touch; two overlapping buttons both take one touch.
TEST_F(WidgetTouchTest, ButtonsWithoutLooksHandlersOrEntities) {
    // Both buttons share one region, so a single touch activates both, but only "first" has a
    // handler, so "active;" is logged once.
    auto overlapping = button("first");
    auto other = button("second", false);
    begin(1, 150, 150);
    EXPECT_EQ(overlapping->get_state(), BUTTON_ACTIVE);
    EXPECT_EQ(other->get_state(), BUTTON_ACTIVE);
    EXPECT_EQ(take_log(), "active;");

    // The script removes the button's entity: the button keeps working but reaches nothing.
    Entity* entity = overlapping->get_entity();
    // Destroying the entity clears the button's pointer to it, and the button then reports not
    // visible.
    ASSERT_TRUE(scene->destroy_entity(entity));
    EXPECT_EQ(overlapping->get_entity(), nullptr);
    EXPECT_FALSE(overlapping->is_visible());
    // Even made visible again, the button still follows the end of the touch; the log stays empty
    // because the handler was on the removed entity's node.
    overlapping->set_visible(true);
    end(1, 150, 150);
    EXPECT_EQ(overlapping->get_state(), BUTTON_NORMAL);
    EXPECT_EQ(take_log(), "");
}

TEST_F(WidgetTouchTest, JoystickTracking) {
    struct Case {
        const char* name;
        bool relative;
        bool back_to_origin;
        std::function<void(WidgetTouchTest&, Joystick&)> play;
        std::string log;
        int drags;
    };
    const std::vector<Case> cases = {
        {"a touch deflects within the radius, normalised along it", false, false,
         [](WidgetTouchTest& t, Joystick& j) {
             // From the centre (200, 600), a touch at (250, 600) gives offset (50, 0) and value 50
             // / 100 = 0.5.
             t.begin(1, 250, 600);
             EXPECT_EQ(j.get_offset(), glm::vec2(50, 0));
             EXPECT_EQ(j.get_value(), glm::vec2(0.5f, 0));
             // 200 pixels right is clamped to the radius: offset (100, 0), value 1.
             t.move(1, 400, 600);
             EXPECT_EQ(j.get_offset(), glm::vec2(100, 0));
             // (70, 70) is about 98.99 long, inside the radius, so it is kept as is.
             t.move(1, 270, 670);
             EXPECT_EQ(j.get_offset(), glm::vec2(70, 70));
             // Clamped again to (100, 0); the end then resets value and offset to zero, which logs
             // "0.00,0.00".
             t.move(1, 500, 600);
             t.end(1, 270, 670);
             EXPECT_EQ(j.get_value(), glm::vec2(0.0f));
             EXPECT_EQ(j.get_offset(), glm::vec2(0.0f));
         },
         "0.50,0.00;1.00,0.00;0.70,0.70;1.00,0.00;0.00,0.00;", 1},
        {"a release at rest sends the message without a call", false, false,
         [](WidgetTouchTest& t, Joystick&) {
             // The value never leaves zero, so the handler is never called, yet the release still
             // sends one drag message.
             t.begin(1, 200, 600);
             t.move(1, 200, 600);
             t.end(1, 200, 600);
         },
         "", 1},
        {"a begin outside the region or while tracking is ignored", false, false,
         [](WidgetTouchTest& t, Joystick& j) {
             // The response region spans x 0..500 and y 500..1000, so a begin at (600, 600) misses
             // it and touch 1's later move and end do nothing.
             j.set_response_region(0.0f, 0.5f, 0.5f, 0.5f);
             t.begin(1, 600, 600);
             t.move(1, 250, 600);
             t.end(1, 250, 600);
             // Touch 2 is tracked, and touch 3 is ignored while it holds; touch 2 is never
             // released, so no drag message is expected.
             t.begin(2, 250, 600);
             t.begin(3, 150, 600);
             t.move(3, 150, 600);
             t.end(3, 150, 600);
             EXPECT_EQ(j.get_touch_id(), 2);
         },
         "0.50,0.00;", 0},
        {"relative: the base centres under the finger and stays there", true, false,
         [](WidgetTouchTest& t, Joystick& j) {
             // Relative mode centres the base under the finger: 50 - 100 = -50 on each axis, so
             // the value starts at zero.
             t.begin(1, 50, 50);
             EXPECT_EQ(j.get_outer_rect().x, -50.0f);
             EXPECT_EQ(j.get_outer_rect().y, -50.0f);
             EXPECT_EQ(j.get_value(), glm::vec2(0.0f));
             // Offset 50 from the moved centre gives 0.5; after the release the base stays where
             // the finger put it.
             t.move(1, 100, 50);
             t.end(1, 100, 50);
             EXPECT_EQ(j.get_outer_rect().x, -50.0f);
         },
         "0.50,0.00;0.00,0.00;", 1},
        {"relative with back to origin: the base returns on release", true, true,
         [](WidgetTouchTest& t, Joystick& j) {
             // With back to origin, the release puts the base back at (100, 500); the value never
             // left zero, so nothing is logged.
             t.begin(1, 50, 50);
             t.end(1, 50, 50);
             EXPECT_EQ(j.get_outer_rect().x, 100.0f);
             EXPECT_EQ(j.get_outer_rect().y, 500.0f);
         },
         "", 1},
        {"coordinates no screen has move nothing", false, false,
         [](WidgetTouchTest& t, Joystick& j) {
             t.begin(1, 250, 600);
             // The NaN move is ignored, while the huge finite move still counts as a direction
             // clamped to the radius: (1e38, -1e38) gives 100 / sqrt 2 ≈ 70.71 on each axis rather
             // than infinity or NaN.
             t.move(1, NAN, 600);
             t.move(1, 1e38f, -1e38f);
             EXPECT_EQ(j.get_offset(), glm::vec2(70.710678f, -70.710678f));
             t.end(1, 0, 0);
         },
         "0.50,0.00;0.71,-0.71;0.00,0.00;", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_scene();
        // Cleared for each case, so the drag count covers that case only.
        port.sent.clear();
        auto made = joystick("stick");
        made->set_relative(c.relative);
        made->set_relative_back_origin(c.back_to_origin);
        c.play(*this, *made);
        EXPECT_EQ(take_log(), c.log);
        EXPECT_EQ(events(), std::vector<std::string>(c.drags, "stick:joystick_drag"));
    }
}

TEST_F(WidgetTouchTest, TwoJoysticksFollowOneTouchAndKeepTheirScreen) {
    auto first = joystick("first");
    auto second = joystick("second");
    // The screen shrinks after the first two joysticks exist; their geometry is not recomputed.
    host.width = host.height = 500;
    auto late = std::make_shared<Joystick>();
    late->set_outer_geometry(0.1f, 0.5f, 0.2f, 0.2f);
    // Made on the smaller screen: its base is where that screen puts it, the others did not move.
    EXPECT_EQ(late->get_outer_rect().x, 50.0f);
    EXPECT_EQ(first->get_outer_rect().x, 100.0f);
    // The response region was built on the 1000-wide screen.
    EXPECT_EQ(first->get_response_region().width, 1000.0f);
    begin(1, 250, 600);
    // Both joysticks take touch 1: offset 100 reaches the radius, value 1 for each, and each sends
    // its own drag message, in the order they were added.
    move(1, 300, 600);
    EXPECT_EQ(first->get_value(), glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(second->get_value(), glm::vec2(1.0f, 0.0f));
    end(1, 300, 600);
    EXPECT_EQ(events(), (std::vector<std::string>{"first:joystick_drag", "second:joystick_drag"}));
}

// The knob is placed in ratios of the base, the base in ratios of the screen; a joystick whose
// base was never built reports no deflection and no NaN, and one whose entities a script removed
// places nothing.
TEST_F(WidgetTouchTest, JoystickVisualsAndMissingParts) {
    auto made = joystick("stick");
    auto* base = new Entity("base");
    auto* knob = new Entity("knob");
    scene->add_entity(base);
    scene->add_entity(knob);
    // The joystick writes the base and knob positions into these HUD components.
    auto* base_hud = static_cast<HudComponent*>(base->add_component(COMPONENT_HUD));
    auto* knob_hud = static_cast<HudComponent*>(knob->add_component(COMPONENT_HUD));
    ASSERT_TRUE(base_hud && knob_hud);
    made->set_outer_entity(base);
    made->set_inner_entity(knob);
    made->set_relative(true);
    // Relative begin at (300, 300) puts the base's corner at (200, 200), which is 0.2 of the
    // screen, while the knob stays at its centred 0.375 of the base.
    begin(1, 300, 300);
    EXPECT_FLOAT_EQ(base_hud->position_x, 0.2f);
    EXPECT_FLOAT_EQ(base_hud->position_y, 0.2f);
    EXPECT_FLOAT_EQ(knob_hud->position_x, 0.375f);
    move(1, 340, 300);
    // 40 pixels of a 200-pixel base is 0.2, so the knob moves from 0.375 to 0.575.
    EXPECT_FLOAT_EQ(knob_hud->position_x, 0.575f);
    EXPECT_FLOAT_EQ(knob_hud->position_y, 0.375f);
    end(1, 340, 300);
    EXPECT_FLOAT_EQ(knob_hud->position_x, 0.375f);

    // Removing the knob entity clears the joystick's pointer, so the next touch must place only
    // the base.
    ASSERT_TRUE(scene->destroy_entity(knob));
    EXPECT_EQ(made->get_inner_entity(), nullptr);
    begin(1, 300, 300);
    end(1, 300, 300);

    // A joystick with no geometry and no controller, fed touches directly; at each point its value
    // and offset stay zero and no NaN reaches the handler.
    Joystick bare;
    bare.set_update_handler(keep("moved"));
    // Drops the notes of the earlier touches, so the final check sees only the bare joystick's.
    take_log();
    for (const glm::vec2& point : {glm::vec2(10, 0), glm::vec2(0, 0), glm::vec2(-5, 7)}) {
        TouchEvent event(1, point.x, point.y, 0, 0, 0, TOUCH_PHASE_BEGIN, 1);
        bare.on_touch(&event);
        event.phase = TOUCH_PHASE_MOVE;
        bare.on_touch(&event);
        EXPECT_EQ(bare.get_value(), glm::vec2(0.0f));
        EXPECT_EQ(bare.get_offset(), glm::vec2(0.0f));
        event.phase = TOUCH_PHASE_END;
        bare.on_touch(&event);
    }
    EXPECT_EQ(take_log(), "");
}

}  // namespace
}  // namespace ae::test
