/*
 * Plays touches into a script scene and checks three results: the script's log, the platform
 * events the scene reports and which entity follows the camera. Touches reach the scene's
 * TouchController through the input controller, which keeps an accompany slot for a grabbed entity
 * and a zone slot for a scene gesture, each holding a touch id or -1. The script's scene_event and
 * on_touch append to the log through note, one comma-joined record ending in ';' per call. Widgets
 * and the script's touch handler are expected to see touches whatever the slots make of them.
 */
#include "engine/input/touch_controller.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/button.h"
#include "engine/input/input_controller.h"
#include "engine/input/joystick.h"
#include "engine/system/world/camera_component.h"
#include "touch_fixture.h"

namespace ae::test {
namespace {

// Boxes on the ground under the camera; a pixel is two units, the screen's centre the origin. The
// scene's events and its touch handler write to the script's log.
class TouchControllerTest : public TouchTest {
public:
    TouchControllerTest() {
        EXPECT_TRUE(host.vm.do_string("function scene_event(e, x, y) note('s' .. e, x, y) end\n"
                                      "function on_touch(e) note('t' .. e.touch_id .. ':' .. e:get_phase_string()) end\n"));
    }

    // scene_event's handle is bound to scene events 2, 9 and 11; the logs below show 9 at a
    // gesture's begin, 2 on its moves and 11, with 0, 0, at its end.
    void configure(bool touch_zone, bool no_accompany) {
        UserInteractionConfig& config = scene->get_user_interaction_config();
        config.enable_touch_zone = touch_zone;
        config.disable_accompany = no_accompany;
        const int handle = host.vm.get_lua_handler()->register_handle("scene_event");
        for (int event : {2, 9, 11}) scene->set_event_handler(event, handle);
    }
    // A box at the screen point's place on the ground with that touch-zone radius.
    Entity* box_at(const std::string& name, float x, float y, float radius) {
        // Screen (300, 300) becomes ground (-400, 0, -400): the offset from the centre (500, 500)
        // at two units per pixel.
        Entity* box = add_box(name, {(x - 500) * 2, 0, (y - 500) * 2}, {20, 20, 20});
        box->set_touch_zone_radius(radius);
        return box;
    }
    TouchController& controller() { return *scene->get_input_controller()->get_touch_controller(); }
    // "name" of the entity the scene has follow the camera, "-" when none.
    std::string held() const {
        Entity* entity = scene->get_accompany_entity();
        // "?" marks the scene accompanying with no entity.
        return scene->is_accompanying() ? (entity ? entity->get_name() : "?") : "-";
    }
};

TEST_F(TouchControllerTest, SlotsAndSceneGestures) {
    struct Case {
        const char* name;
        bool touch_zone;
        bool no_accompany;
        std::function<void(TouchControllerTest&)> play;
        std::string log;
        std::vector<std::string> events;
        std::string held;
    };
    // Each case lists the log, the reported events and the held entity expected once play has run.
    const std::vector<Case> cases = {
        {"zone off: a begin grabs the root once, its end frees it", false, false,
         [](TouchControllerTest& t) {
             t.begin(1, 500, 500);
             EXPECT_EQ(t.held(), "root_entity");
             EXPECT_EQ(t.controller().get_accompany_touch_id(), 1);
             t.begin(2, 100, 100);
             t.end(2, 100, 100);
             EXPECT_EQ(t.held(), "root_entity");
             EXPECT_EQ(t.controller().get_accompany_touch_id(), 1);
             t.end(1, 500, 500);
         },
         "", {}, "-"},
        {"zone on: a radius-0 entity under the finger is a scene gesture", true, false,
         [](TouchControllerTest& t) {
             t.box_at("flat", 500, 500, 0);
             t.begin(1, 500, 500);
             // Touch 2 never began, so its move and end are dropped: only touch 1's move to 520
             // logs s2.
             t.move(2, 510, 500);
             t.move(1, 520, 500);
             t.end(2, 520, 500);
             t.end(1, 530, 500);
         },
         "s9,500,500;s2,520,500;s11,0,0;", {" :scene_move"}, "-"},
        {"zone on: nothing under the finger is a scene gesture; a cancel ends it", true, false,
         [](TouchControllerTest& t) {
             t.begin(4, 100, 900);
             // The cancel ends the gesture as an end would, with s11, and the later move of that
             // id finds no slot.
             t.touch(4, 100, 900, TOUCH_PHASE_CANCEL);
             t.move(4, 100, 800);
         },
         "s9,100,900;s11,0,0;", {" :scene_move"}, "-"},
        {"zone on: an entity with a touch zone is grabbed, without a scene event", true, false,
         [](TouchControllerTest& t) {
             t.box_at("flat", 500, 500, 0);
             t.box_at("grab", 300, 300, 120);
             t.begin(1, 300, 300);
             EXPECT_EQ(t.held(), "grab");
             t.end(1, 300, 300);
         },
         "", {}, "-"},
        {"a grabbed entity that a script removes is never reached again", true, false,
         [](TouchControllerTest& t) {
             Entity* grab = t.box_at("grab", 300, 300, 120);
             t.begin(1, 300, 300);
             // Destroyed while touch 1 holds it; the slot must not reach it again, and the later
             // begin on the empty spot starts a plain scene gesture.
             ASSERT_TRUE(t.scene->destroy_entity(grab));
             EXPECT_EQ(t.scene->get_accompany_entity(), nullptr);
             t.move(1, 320, 300);
             t.end(1, 320, 300);
             t.begin(2, 300, 300);
         },
         "s9,300,300;", {}, "-"},
        {"zone on: a second finger takes the other slot, a third does nothing", true, false,
         [](TouchControllerTest& t) {
             t.box_at("grab", 300, 300, 120);
             t.box_at("other", 700, 700, 120);
             t.begin(1, 300, 300);
             t.begin(2, 500, 500);
             // Touch 1 holds the accompany slot and touch 2 the zone slot, so touches 3 and 5 are
             // ignored, even 5 on the other entity.
             t.begin(3, 900, 900);
             t.begin(5, 700, 700);
             EXPECT_EQ(t.held(), "grab");
             EXPECT_EQ(t.controller().get_zone_touch_id(), 2);
             t.move(3, 880, 900);
             t.end(3, 880, 900);
             t.end(5, 700, 700);
             // Touch 1 never ends, so grab is still held when the case is checked.
             t.end(2, 500, 500);
             EXPECT_EQ(t.held(), "grab");
         },
         "s9,500,500;s11,0,0;", {" :scene_move"}, "grab"},
        {"zone on: a finger on a second entity while one is held does nothing", true, false,
         [](TouchControllerTest& t) {
             t.box_at("grab", 300, 300, 120);
             t.box_at("other", 700, 700, 120);
             t.begin(1, 300, 300);
             // The held entity keeps the accompany slot; a finger on another entity neither grabs
             // it nor starts a scene gesture.
             t.begin(2, 700, 700);
             t.end(2, 700, 700);
         },
         "", {}, "grab"},
        {"zone on, accompany disabled: scene gestures still run, nothing is grabbed", true, true,
         [](TouchControllerTest& t) {
             t.box_at("grab", 300, 300, 120);
             t.begin(1, 300, 300);
             t.begin(2, 500, 500);
             t.end(2, 500, 500);
             EXPECT_EQ(t.controller().get_accompany_touch_id(), -1);
         },
         "s9,500,500;s11,0,0;", {" :scene_move"}, "-"},
        {"zone off, accompany disabled: idle", false, true,
         [](TouchControllerTest& t) {
             t.begin(1, 500, 500);
             t.move(1, 510, 500);
             t.end(1, 510, 500);
             EXPECT_EQ(t.controller().get_accompany_touch_id(), -1);
             EXPECT_EQ(t.controller().get_zone_touch_id(), -1);
         },
         "", {}, "-"},
        {"without a perspective camera nothing is grabbed", false, false,
         [](TouchControllerTest& t) {
             // With the camera component disabled the scene has no perspective camera to pick
             // through.
             t.camera->get_camera()->enabled = false;
             t.begin(1, 500, 500);
             EXPECT_EQ(t.controller().get_accompany_touch_id(), -1);
         },
         "", {}, "-"},
        {"an id that reads as -1 never matches a free slot", true, false,
         [](TouchControllerTest& t) {
             // 0xFFFFFFFF read as an int is -1, the free-slot value; this end before any begin
             // must not match an empty slot, and the begin must store the id at its unsigned
             // value.
             t.end(0xFFFFFFFFu, 500, 500);
             t.begin(0xFFFFFFFFu, 500, 500);
             EXPECT_EQ(t.controller().get_zone_touch_id(), int64_t(0xFFFFFFFFu));
             // The zone slot is taken, so touch 7 on empty ground does nothing.
             t.begin(7, 400, 400);
             t.end(0xFFFFFFFFu, 500, 500);
         },
         "s9,500,500;s11,0,0;", {" :scene_move"}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a new scene with the platform's record emptied, so nothing carries
        // over.
        fresh_scene();
        port.sent.clear();
        configure(c.touch_zone, c.no_accompany);
        c.play(*this);
        EXPECT_EQ(take_log(), c.log);
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(held(), c.held);
    }
}

// The widgets and the script's touch handler get every touch, whatever the scene's own handling
// made of it: here the scene does nothing at all.
TEST_F(TouchControllerTest, WidgetsAndTheScriptGetEveryTouchWhileTheSceneIsIdle) {
    // Touch zone off and accompany disabled leave the scene idle, so only widgets and the handler
    // react.
    configure(false, true);
    InputController& input = *scene->get_input_controller();
    auto button = std::make_shared<Button>();
    // On the 1000 x 1000 screen the button spans x 100 to 300 and y 100 to 200, which holds the
    // touch at (150, 150).
    button->set_region(0.1f, 0.1f, 0.2f, 0.1f, nullptr);
    auto joystick = std::make_shared<Joystick>();
    // The base spans x 100 to 300 and y 500 to 700, centre (200, 600), radius 100; the move to
    // (250, 600) is 50 right of centre, value (0.5, 0). The response region covers the whole
    // screen by default, so the touch at (150, 150) is taken too.
    joystick->set_outer_geometry(0.1f, 0.5f, 0.2f, 0.2f);
    input.add_button(button);
    input.add_joystick(joystick);
    controller().set_update_handler(keep("on_touch"));

    begin(1, 150, 150);
    EXPECT_EQ(button->get_state(), BUTTON_ACTIVE);
    EXPECT_EQ(joystick->get_touch_id(), 1);
    move(1, 250, 600);
    EXPECT_EQ(joystick->get_value(), glm::vec2(0.5f, 0.0f));
    end(1, 250, 600);
    EXPECT_EQ(button->get_state(), BUTTON_NORMAL);
    EXPECT_EQ(take_log(), "t1:touch_begin;t1:touch_move;t1:touch_end;");
    EXPECT_EQ(events(), std::vector<std::string>{":joystick_drag"});

    // -1 removes the handler, so the next touch logs nothing.
    controller().set_update_handler(-1);
    begin(2, 10, 10);
    EXPECT_EQ(take_log(), "");
}

// What a script removing a widget during the round does: the C function stands in for a binding
// that removes the named widget from the scene's input controller.
InputController* s_input = nullptr;

// Looks both widgets up by name in the controller saved in s_input and removes them while the
// round is running.
int remove_widgets(lua_State*) {
    s_input->remove_joystick(s_input->get_joystick_by_name("first"));
    s_input->remove_button(s_input->get_button_by_name("gone"));
    return 0;
}

TEST_F(TouchControllerTest, AWidgetRemovingItselfDuringTheRoundDisturbsNoOther) {
    configure(false, true);
    s_input = scene->get_input_controller();
    lua_register(host.vm.get_lua_executor()->get_state(), "remove_widgets", &remove_widgets);
    ASSERT_TRUE(host.vm.do_string("function first_moved(x, y) remove_widgets() end"));
    std::vector<std::shared_ptr<Joystick>> joysticks;
    for (const char* name : {"first", "second", "third"}) {
        auto joystick = std::make_shared<Joystick>();
        joystick->set_name(name);
        // All three share a 200 x 200 base at the top-left, centre (100, 100), so the touch at
        // (150, 100) gives (0.5, 0) to each one still present.
        joystick->set_outer_geometry(0.0f, 0.0f, 0.2f, 0.2f);
        s_input->add_joystick(joystick);
        joysticks.push_back(joystick);
    }
    joysticks[0]->set_update_handler(keep("first_moved"));
    auto button = std::make_shared<Button>();
    button->set_name("gone");
    button->set_region(0.0f, 0.0f, 1.0f, 1.0f, nullptr);
    s_input->add_button(button);
    const std::weak_ptr<Button> gone = button;
    // Dropping the test's reference leaves the controller's as the last, so expiry shows the
    // controller let go of it.
    button.reset();

    begin(1, 150, 100);
    // The copy of the round kept the removed widgets until their turn was over.
    EXPECT_TRUE(gone.expired());
    // first is gone, while second and third remain and still moved: removing first did not make
    // the round skip the next joystick.
    EXPECT_EQ(s_input->get_joysticks().size(), 2u);
    EXPECT_EQ(s_input->get_buttons().size(), 0u);
    EXPECT_EQ(joysticks[1]->get_value(), glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(joysticks[2]->get_value(), glm::vec2(0.5f, 0.0f));
    // Cleared so the static does not outlive this scene.
    s_input = nullptr;
}

}  // namespace
}  // namespace ae::test
