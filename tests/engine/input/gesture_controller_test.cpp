/*
 * Plays gestures into a scene's input controller and checks what its gesture controller does with
 * them: which entities move or scale, which script handlers run in the Lua VM (recorded in the
 * script's log), and which events reach the platform port. Mappings from gesture to interaction
 * come from property strings or a platform configuration tree. Continuous gestures go to a target
 * found under the finger or to a responder. The fixture turns on compatibility before any scene is
 * used.
 */
#include "engine/input/gesture_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/bridge/map_data.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/input/input_controller.h"
#include "engine/input/plane_move_model.h"
#include "engine/input/scale_model.h"
#include "engine/log/constants.h"
#include "engine/warpper/ar_node.h"
#include "gesture_fixture.h"

namespace ae::test {
namespace {

using glm::vec3;

vec3 position_of(const Entity& entity) { return vec3(entity.get_world_matrix()[3]); }

// Scenes under a camera 1000 above the ground looking down, 1000 x 1000 pixels: a pixel is two
// units on the ground, the centre of the screen the origin.
class GestureControllerTest : public GestureTest {
public:
    // Setting 2.0.0 makes is_compat_version true. Each script handler only appends its tag to log,
    // so the order of calls can be read back afterwards.
    GestureControllerTest() {
        Constants::compatible_version = "2.0.0";
        EXPECT_TRUE(host.vm.do_string(
            "log = ''\n"
            "function entity_click() log = log .. 'entity;' end\n"
            "function node_click() log = log .. 'node;' end\n"
            "function back_click() log = log .. 'back;' end\n"));
    }

    GestureController& controller() { return *scene->get_input_controller()->get_gesture_controller(); }
    void send(const GestureEvent& event) { scene->get_input_controller()->on_gesture(&event); }
    // A single-finger scroll from `from_x` to each later x along the middle row, then its clear.
    void scroll(const std::vector<float>& xs, bool clear = true) {
        for (float x : xs) send(one_finger(GESTURE_SINGLE_FINGER_SCROLL, x, 500));
        // Leaving out the clear keeps the scroll unfinished, which the touch-zone cases use to
        // send other events in between.
        if (clear) send(one_finger(GESTURE_CLEAR, xs.back(), 500));
    }
    // Two pinch updates and then a clear. The flag rides on the clear, and only a flagged clear
    // reaches the scale model.
    void pinch(bool flag) {
        send(two_fingers(GESTURE_TWO_FINGER_PINCH, 500, 500, 10, 0));
        send(two_fingers(GESTURE_TWO_FINGER_PINCH, 500, 500, 10, 0));
        send(one_finger(GESTURE_CLEAR, 500, 500, 0, 0, flag));
    }
    std::string mapping(const std::string& gesture) {
        return controller().get_property_string("continuous_interaction_mapping/" + gesture);
    }
    void map(const std::string& text) { controller().set_property_string("continuous_interaction_mapping", text); }
};

// Each case plays on a new scene; what the platform and the script saw is compared afterwards.
TEST_F(GestureControllerTest, EdgeCases) {
    // events is what the platform port received, and script_log is the Lua log after the case.
    struct Case {
        const char* name;
        std::function<void(GestureControllerTest&)> play;
        std::vector<std::string> events;
        std::string script_log;
    };
    const Case cases[] = {
        {"without configuration scrolls and pinches move nothing",
         [](GestureControllerTest& t) {
             Entity* box = t.add_box("box", vec3(0), vec3(10));
             t.scroll({500, 600});
             t.pinch(true);
             EXPECT_EQ(position_of(*box), vec3(0));
             EXPECT_EQ(t.scene->get_root_entity()->get_world_scale(), vec3(1));
             EXPECT_EQ(t.mapping("gesture_scroll"), "interaction_none");
         },
         {},
         ""},
        {"without the touch zone a scroll moves the scene's root",
         [](GestureControllerTest& t) {
             t.map("gesture_scroll-interaction_plane_move");
             t.scroll({500, 600});
             // The scroll covers 600 - 500 = 100 pixels, and at two ground units per pixel the
             // root moves 200 along x.
             EXPECT_NEAR(position_of(*t.scene->get_root_entity()).x, 200, 1e-2);
         },
         {"root_entity:model_move"},
         ""},
        {"with continuous interaction off a mapped scroll moves nothing",
         [](GestureControllerTest& t) {
             t.map("gesture_scroll-interaction_plane_move");
             t.controller().set_property_bool("default_continuous_interaction_enabled", false);
             EXPECT_FALSE(t.controller().get_property_bool("default_continuous_interaction_enabled"));
             t.scroll({500, 600});
             EXPECT_EQ(position_of(*t.scene->get_root_entity()), vec3(0));
         },
         {},
         ""},
        {"refused mappings change nothing",
         [](GestureControllerTest& t) {
             // Plane move is refused for a pinch, scaling for a scroll and rotation for a swipe,
             // and spin is no interaction. None of these sets a mapping or a move type.
             t.map("gesture_two_finger_pinch-interaction_plane_move");
             t.map("gesture_scroll-interaction_scale_up");
             t.controller().bind_gesture(GESTURE_TWO_FINGER_ROTATE, INTERACTION_ROTATE, 0);
             t.map("gesture_swipe-interaction_rotate");
             t.map("gesture_scroll-interaction_spin");
             EXPECT_EQ(t.mapping("gesture_two_finger_pinch"), "interaction_none");
             EXPECT_EQ(t.mapping("gesture_scroll"), "interaction_none");
             EXPECT_EQ(t.controller().get_move_interaction_type(), 0);
         },
         {},
         ""},
        {"a pinch mapped up then down is only down",
         [](GestureControllerTest& t) {
             t.map("gesture_two_finger_pinch-interaction_scale_up");
             EXPECT_EQ(t.mapping("gesture_two_finger_pinch"), "interaction_scale_up");
             // Mapping the same gesture again replaces its interaction, and the scale model's up
             // kind turns to -1.
             t.map("gesture_two_finger_pinch-interaction_scale_down");
             EXPECT_EQ(t.mapping("gesture_two_finger_pinch"), "interaction_scale_down");
             const auto* scale = static_cast<ScaleModel*>(t.controller().get_interaction_model(INTERACTION_SCALE));
             EXPECT_EQ(scale->get_up_kind(), -1);
         },
         {},
         ""},
        {"mapping strings need a dash with something after it",
         [](GestureControllerTest& t) {
             t.map("gesture_two_finger_unpinch-interaction_scale_down");
             EXPECT_EQ(t.mapping("gesture_two_finger_unpinch"), "interaction_scale_down");
             // A dash with nothing after it, or no dash at all, sets nothing. The
             // single_finger_scroll name fills the same entry as gesture_scroll and makes space
             // move the move type.
             t.map("gesture_scroll-");
             t.map("gesture_scroll");
             EXPECT_EQ(t.mapping("gesture_scroll"), "interaction_none");
             t.map("gesture_single_finger_scroll-interaction_space_move");
             EXPECT_EQ(t.mapping("gesture_scroll"), "interaction_space_move");
             EXPECT_EQ(t.mapping("gesture_single_finger_scroll"), "interaction_space_move");
             EXPECT_EQ(t.controller().get_move_interaction_type(), INTERACTION_SPACE_MOVE);
         },
         {},
         ""},
        {"a click fires the entity's and the node's handler and tries no hit behind",
         [](GestureControllerTest& t) {
             // Front sits 100 above the ground, nearer the camera, so the click at the screen
             // centre hits it first. The back box's handler must not run.
             Entity* front = t.add_box("front", vec3(0, 100, 0), vec3(10));
             t.add_box("back", vec3(0), vec3(10));
             front->set_event_handler(0, t.host.vm.get_lua_handler()->register_handle("entity_click"));
             t.scene->node_with_name("front")->set_interaction_event_handler("click", t.keep("node_click"));
             t.scene->node_with_name("back")->set_interaction_event_handler("click", t.keep("back_click"));
             t.send(one_finger(GESTURE_CLICK, 500, 500));
         },
         {"front:model_click", "front:model_click"},
         "entity;node;"},
        {"a long press fires the node's long-press handler, a swipe nothing",
         [](GestureControllerTest& t) {
             t.add_box("box", vec3(0), vec3(10));
             t.scene->node_with_name("box")->set_interaction_event_handler("long_press", t.keep("node_click"));
             t.scene->node_with_name("box")->set_interaction_event_handler("click", t.keep("back_click"));
             // The long press runs only the long_press handler, not the click one, and the swipe
             // adds no event.
             t.send(one_finger(GESTURE_LONG_PRESS, 500, 500));
             t.send(one_finger(GESTURE_SWIPE, 500, 500));
         },
         {"box:model_longpress"},
         "node;"},
        {"a double click on nothing places the scene again",
         [](GestureControllerTest& t) {
             // (900, 900) lies 800 units from the origin on each axis with no entity there, so the
             // root gets the double click and the host relocates the scene once.
             t.send(one_finger(GESTURE_DOUBLE_CLICK, 900, 900));
             EXPECT_EQ(t.host.relocations, 1);
         },
         {"root_entity:model_doubleclick"},
         ""},
        {"with the touch zone on, hits of zero radius keep the previous target",
         [](GestureControllerTest& t) {
             t.scene->get_user_interaction_config().enable_touch_zone = 1;
             Entity* zoned = t.add_box("zoned", vec3(0), vec3(10));
             // Only zoned has a touch-zone radius. Plain's radius stays zero.
             zoned->set_touch_zone_radius(120);
             Entity* plain = t.add_box("plain", vec3(300, 0, 0), vec3(10));
             t.map("gesture_scroll-interaction_plane_move");
             t.scroll({500, 550}, false);
             // A click between the move and its clear: the clear is taken as the click's and the
             // target stays.
             t.send(one_finger(GESTURE_CLICK, 900, 900));
             t.send(one_finger(GESTURE_CLEAR, 900, 900));
             // 650 pixels maps to ground x 300, right over plain, but a zero-radius hit keeps
             // zoned as the target. Zoned therefore moves another 100, to 200, and plain stays at
             // 300.
             t.scroll({650, 700}, false);
             EXPECT_NEAR(position_of(*zoned).x, 200, 1e-2);
             EXPECT_NEAR(position_of(*plain).x, 300, 1e-2);
         },
         {},
         ""},
        {"a clear after a pinch reaches the scale model only when flagged",
         [](GestureControllerTest& t) {
             t.map("gesture_two_finger_pinch-interaction_scale_down");
             // Only the flagged clear yields a model_scale event, and only once.
             t.pinch(false);
             t.pinch(true);
         },
         {"root_entity:model_scale"},
         ""},
        {"with the responder off and none set, gestures do nothing",
         [](GestureControllerTest& t) {
             Entity* box = t.add_box("box", vec3(0), vec3(10));
             t.map("gesture_scroll-interaction_plane_move");
             // With the default responder off and none set, the scroll moves nothing. Once the box
             // is set as responder, the same 100-pixel scroll moves it 200.
             t.controller().set_property_bool("default_responser_enabled", false);
             t.scroll({500, 600});
             EXPECT_EQ(position_of(*box), vec3(0));
             t.controller().set_responser(t.scene->node_with_name("box"));
             t.scroll({500, 600});
             EXPECT_NEAR(position_of(*box).x, 200, 1e-2);
         },
         {"box:model_move"},
         ""},
        {"a removed target or responder is never reached",
         [](GestureControllerTest& t) {
             t.scene->get_user_interaction_config().enable_touch_zone = 1;
             Entity* box = t.add_box("box", vec3(0), vec3(10));
             box->set_touch_zone_radius(120);
             t.map("gesture_scroll-interaction_plane_move");
             // An unfinished scroll at the centre makes the box the target.
             t.scroll({500}, false);
             EXPECT_EQ(t.controller().get_target(), box);
             t.scene->destroy_entity(box);
             // After the box is destroyed, the next scroll finds no target instead of reaching it.
             t.scroll({600});
             EXPECT_EQ(t.controller().get_target(), nullptr);
             Entity* responder = t.add_box("responder", vec3(0), vec3(10));
             t.controller().set_responser_entity(responder);
             t.controller().set_property_bool("default_responser_enabled", false);
             // The responder is destroyed while it is still set, and the following scroll must
             // send no event for it.
             t.scene->destroy_entity(responder);
             t.scroll({500, 600});
         },
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new scene, an empty event list and an empty log, so no case sees
        // another's effects.
        fresh_scene();
        port.sent.clear();
        ASSERT_TRUE(host.vm.do_string("log = ''"));
        c.play(*this);
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(script("log"), c.script_log);
    }
}

TEST_F(GestureControllerTest, InteractionModelsOnlyForTheirTypes) {
    EXPECT_EQ(controller().get_interaction_model(-1), nullptr);
    EXPECT_EQ(controller().get_interaction_model(5), nullptr);
    for (int type = 0; type < 5; ++type) EXPECT_EQ(controller().get_interaction_model(type)->get_type(), type);
    // A controller without a scene has no models, and a click sent to it only needs to return.
    GestureController without_scene(nullptr, nullptr);
    EXPECT_EQ(without_scene.get_interaction_model(1), nullptr);
    const GestureEvent click = one_finger(GESTURE_CLICK, 500, 500);
    without_scene.on_gesture(&click);
}

// The platform's tree: the mapping first, then each model's settings, every flag it does not name
// written false and a missing step length written 0.
TEST_F(GestureControllerTest, TheInteractionConfigurationSetsMappingAndModels) {
    MapData continuous;
    continuous.put_string("gesture_scroll", "interaction_rotate");
    continuous.put_string("gesture_two_finger_unpinch", "interaction_scale_up");
    MapData plane;
    plane.put_int("limit_step_length", 1);
    plane.put_int("limit_radius", 1);
    plane.put_float("radius_min", 10);
    plane.put_float("radius_max", 20);
    MapData scale;
    scale.put_int("limit_distance_factor", 1);
    MapData info;
    info.put_map_data("continuous_mapping", continuous);
    info.put_map_data("plane_move_config", plane);
    info.put_map_data("scale_config", scale);
    MapData environment;
    environment.put_map_data("interactioninfo", info);
    GestureController& gestures = controller();
    // These values are set before the load to show it overwrites them. The step length becomes 0
    // because the tree names none, and the far-frustum flag becomes false because the tree omits
    // it.
    gestures.set_property_float("interaction_plane_move/limit_step_length", 55);
    gestures.set_property_bool("interaction_plane_move/limit_far_frustum_enabled", true);
    gestures.load_interaction_config(&environment);
    EXPECT_EQ(mapping("gesture_scroll"), "interaction_rotate");
    EXPECT_EQ(mapping("gesture_two_finger_unpinch"), "interaction_scale_up");
    EXPECT_TRUE(gestures.get_property_bool("interaction_plane_move/limit_step_length_enabled"));
    EXPECT_EQ(gestures.get_property_float("interaction_plane_move/limit_step_length"), 0);
    EXPECT_FALSE(gestures.get_property_bool("interaction_plane_move/limit_far_frustum_enabled"));
    // radius_min and radius_max become the two parts of limit_radius.
    const ARVec2 radius = gestures.get_property_vec2("interaction_plane_move/limit_radius");
    EXPECT_EQ(radius.x, 10);
    EXPECT_EQ(radius.y, 20);
    EXPECT_TRUE(gestures.get_property_bool("interaction_scale_down/distance_factor_enabled"));
    EXPECT_TRUE(gestures.get_property_bool("interaction_space_move/radius_invariant_enabled"))
        << "no space settings: the default stays";

    // This tree has settings but no continuous_mapping, so the empty scale_config is not read and
    // the scale flag from the first load stays on.
    MapData without_mapping;
    MapData only_settings;
    only_settings.put_map_data("scale_config", MapData());
    without_mapping.put_map_data("interactioninfo", only_settings);
    gestures.load_interaction_config(&without_mapping);
    EXPECT_TRUE(gestures.get_property_bool("interaction_scale_up/distance_factor_enabled"))
        << "without a mapping nothing more is read";
    gestures.load_interaction_config(nullptr);
}

// The script's update handler hears each gesture the controller dispatched, after the controller's
// own handling: a click after the node's handler, a continuous gesture after its target's model;
// a continuous gesture that finds no target, and a clear following a click, are not passed on.
TEST_F(GestureControllerTest, TheUpdateHandlerHearsDispatchedGestures) {
    // heard appends the type name of each gesture passed to it.
    ASSERT_TRUE(host.vm.do_string("function heard(event) log = log .. event:get_type_string() .. ';' end"));
    add_box("box", vec3(0), vec3(10));
    scene->node_with_name("box")->set_interaction_event_handler("click", keep("node_click"));
    controller().set_update_handler(keep("heard"));
    send(one_finger(GESTURE_CLICK, 500, 500));
    send(one_finger(GESTURE_CLEAR, 500, 500));
    scroll({500, 600});
    // The click is heard after node_click, but the clear that follows it is not. The scroll is
    // heard for both of its moves and its clear.
    EXPECT_EQ(script("log"),
              "node;gesture_click;gesture_single_finger_scroll;gesture_single_finger_scroll;gesture_clear;");

    // A negative id other than -1 is stored as -1, and the script stops hearing gestures while the
    // node handler still runs.
    controller().set_update_handler(-7);
    EXPECT_EQ(controller().get_update_handler(), -1);
    send(one_finger(GESTURE_CLICK, 500, 500));
    EXPECT_EQ(script("log"),
              "node;gesture_click;gesture_single_finger_scroll;gesture_single_finger_scroll;gesture_clear;node;");

    ASSERT_TRUE(host.vm.do_string("log = ''"));
    fresh_scene();
    // With the touch zone on and no entity in the new scene, the scroll finds no target, so
    // nothing is passed on.
    scene->set_enable_touch_zone(true);
    controller().set_update_handler(keep("heard"));
    scroll({10, 20});
    EXPECT_EQ(script("log"), "") << "nothing under the finger: no target";
}

}  // namespace
}  // namespace ae::test
