// The application as scripts see it: platform requests, scenes, run state and the handlers the
// engine calls back, with the application made current by the controller and bound to the case VM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app_script.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/system/world/world_test_host.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_scene.h"

namespace ae::test {
namespace {

// Fixture with a live controller and one application named "case" made current by it. That
// application is bound to the case VM's Lua handler so scripted handlers run there. Scripts see it
// as the global app and log their handler calls into calls through record.
class ApplicationBindings : public AppScriptTest {
protected:
    void SetUp() override {
        // The controller installs its own script host when it is made; the case VM of the test
        // replaces it afterwards.
        controller = ARApplicationController::get_instance();
        AppScriptTest::SetUp();
        // Added through the controller, which makes it the application that shared_application
        // returns.
        app = controller->add_application_with_name("case");
        app->set_lua_handler(vm->get_lua_handler());
        // record(name) gives a function that appends name to calls whatever arguments it gets, so
        // the order of handler calls can be read back.
        ASSERT_TRUE(run("app = ae.ARApplication:shared_application()\n"
                        "calls = {}\n"
                        "function record(name) return function(...) calls[#calls + 1] = name end end\n"));
    }
    void TearDown() override {
        // The controller goes first, while the case VM the application is bound to still exists.
        ARApplicationController::destroy_instance();
        AppScriptTest::TearDown();
    }

    // The global `calls`, joined by commas.
    std::string calls() {
        // Joins in Lua, then reads the joined global back in its text form.
        run("joined = table.concat(calls, ',')");
        return global("joined");
    }

    void dispatch(int type, const MapData& data = MapData()) {
        // Feeds a message of the given type and data into the bridge, the way incoming platform
        // messages arrive in these tests.
        ArBridge::get_instance()->dispatch_message(type, 0, data, -1);
    }

    ARApplicationController* controller = nullptr;
    ARApplication* app = nullptr;
};

// Each request must send exactly one message holding exactly the listed keys and return the listed
// texts. Numbers are cut toward zero, so 1.7 gives type 1 and -3.5 gives init_pos -3. nil reads as
// an empty number and as 0 for the mirror flag, and left-out IMU arguments send 0.
TEST_F(ApplicationBindings, PlatformRequestsSendOneMessageAndHandTheTextsBack) {
    struct Case {
        const char* call;
        int type;
        std::vector<std::pair<const char*, int>> ints;
        std::vector<std::pair<const char*, const char*>> strings;
        const char* results;  // the call's results, joined by '|'
    };
    const Case cases[] = {
        {"app:open_url('https://a.b/c', 1.7)", AR_MSG_OPEN_URL, {{"type", 1}}, {{"url", "https://a.b/c"}}, "https://a.b/c"},
        {"app:call(nil)", AR_MSG_PLACE_CALL, {}, {{"number", ""}}, ""},
        {"app:call(12345)", AR_MSG_PLACE_CALL, {}, {{"number", "12345"}}, "12345"},
        {"app:vibrate(2, 500, '1,0,1')", AR_MSG_VIBRATE, {{"type", 2}, {"interval", 500}}, {{"pattern", "1,0,1"}}, "1,0,1"},
        {"app:open_imu_service()", AR_MSG_OPEN_IMU_SERVICE, {{"type", 0}, {"init_pos", 0}}, {}, ""},
        {"app:open_imu_service(2, -3.5)", AR_MSG_OPEN_IMU_SERVICE, {{"type", 2}, {"init_pos", -3}}, {}, ""},
        {"app:close_imu_service()", AR_MSG_CLOSE_IMU_SERVICE, {}, {}, ""},
        {"app:reset_imu_location(1)", AR_MSG_RESET_IMU_LOCATION, {{"with_interaction", 1}}, {}, ""},
        {"app:switch_app_type('ar')", AR_MSG_APP_TYPE, {}, {{"app_type", "ar"}}, ""},
        {"app:mirror_driven_data(true)", AR_MSG_MIRRORED_INPUT, {{"is_mirrored", 1}}, {}, ""},
        {"app:mirror_driven_data(nil)", AR_MSG_MIRRORED_INPUT, {{"is_mirrored", 0}}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        port.sent.clear();
        // The call's results go into a table, each is turned to text and they are joined with '|',
        // so a call returning nothing gives an empty text.
        ASSERT_TRUE(run(std::string("local r = {") + c.call + "}\n"
                        "for i = 1, #r do r[i] = tostring(r[i]) end\n"
                        "results = table.concat(r, '|')"));
        EXPECT_EQ(global("results"), c.results);
        ASSERT_EQ(port.sent.size(), 1u);
        const SentMessage& sent = port.sent[0];
        EXPECT_EQ(sent.type, c.type);
        // The size check rules out keys beyond the listed ones.
        EXPECT_EQ(sent.data.get_size(), static_cast<int>(c.ints.size() + c.strings.size()));
        // -100 comes back only for a missing key, and no listed value is -100, so an absent entry
        // cannot pass.
        for (const auto& entry : c.ints) EXPECT_EQ(sent.data.get_int_or(entry.first, -100), entry.second) << entry.first;
        for (const auto& entry : c.strings) EXPECT_EQ(sent.data.get_string(entry.first), entry.second) << entry.first;
    }
}

// A bad call must log exactly one Lua error line naming the function and the rejected argument,
// give the listed first result and send nothing.
TEST_F(ApplicationBindings, MisuseIsLoggedAndAnsweredWithoutACall) {
    struct Case {
        const char* call;
        const char* logged;
        const char* result;  // tostring of the call's first result
    };
    const Case cases[] = {
        {"ae.ARApplication.shared_application()",
         "#ferror in function '#ferror in function 'shared_application'.'|argument type:ae::ARApplication|argument #1|",
         "nil"},
        {"app:open_url('u')", "'open_url'.'|argument type:number|argument #3|", "nil"},
        {"app:vibrate(1, 'x', 'p')", "'vibrate'.'|argument type:number|argument #3|", "nil"},
        {"app:set_gl_cull_face()", "'set_gl_cull_face'.'|argument type:boolean|argument #2|", "nil"},
        {"app:mirror_driven_data()", "'mirror_driven_data'.'|argument type:boolean|argument #2|", "nil"},
        {"app:set_touch_handler(nil)", "'set_touch_handler'.'|argument type:value|argument #2|", "nil"},
        {"app:add_scene_from_json('a.json')", "'add_scene_from_json'.'|argument type:string|argument #3|", "nil"},
        {"app:get_engine_version(1)", "'get_engine_version'.'|argument type:[no object]|argument #2|", "nil"},
        {"ae.ARApplication.open_url(nil, 'u', 7)", "invalid 'self' in function 'open_url''", "7"},
        {"ae.ARApplication.stop_bg_music(nil)", "invalid 'self' in function 'stop_bg_music''", "nil"},
        // The engine keeps using its current application, so a script may not destroy it.
        {"app:delete()", "delete refused: this ae::ARApplication is not owned by the script", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        port.sent.clear();
        // A fresh capture for each case, so the count of error lines is per call.
        LogCapture log;
        // The extra parentheses keep only the first result.
        ASSERT_TRUE(run(std::string("result = tostring((") + c.call + "))"));
        EXPECT_EQ(global("result"), c.result);
        EXPECT_EQ(log.matching("Lua error::").size(), 1u);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(port.sent.empty());
    }
    // After all the misuse, including the refused delete, the controller's application is
    // unchanged.
    EXPECT_EQ(ARApplication::shared_application(), app);
    ASSERT_TRUE(run("version = app:get_engine_version()"));
    EXPECT_EQ(global("version"), "4.10.0") << "the script's handle on the application still works";
}

TEST_F(ApplicationBindings, EngineFactsAndTheKeyValueBase) {
    // Stored before the script runs, so get_screen_size reads 640 by 480.
    Application::store_screen_size(640, 480);
    ASSERT_TRUE(run(R"(
        same = ae.ARApplication:shared_application() == app
        version = app:get_engine_version()
        kvc_version = app:get_property_string("version_string")
        platform = app:get_platform_name()
        local size = app:get_screen_size()
        size_text = size.x .. "x" .. size.y
        size.x = 1
        again = app:get_screen_size().x
        handler = app:get_lua_handler()
        local own = ae.ARApplication()
        own_handler = tostring(own:get_lua_handler())
        own_version = own:get_property_string("version_string")
        app:set_gl_cull_face(true)
        culled = app:get_property_bool("backface_culling")
    )"));
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("version"), "4.10.0");
    EXPECT_EQ(global("kvc_version"), "4.10.0");
    EXPECT_EQ(global("platform"), "undefined");
    EXPECT_EQ(global("size_text"), "640x480");
    EXPECT_EQ(global("again"), "640") << "the vector is the script's own copy";
    // The handle the script got must point at the case VM's Lua handler itself.
    lua_getglobal(state(), "handler");
    EXPECT_EQ(tolua_tousertype(state(), -1, nullptr), vm->get_lua_handler());
    lua_pop(state(), 1);
    EXPECT_EQ(global("own_handler"), "nil") << "an application made by a script is bound to no VM";
    EXPECT_EQ(global("own_version"), "4.10.0");
    EXPECT_EQ(global("culled"), "false") << "without a 3D engine there is no culling to switch";
}

// Scenes are keyed by name, and add returns the json path, the name and the config path, or nil
// when no config is given. Lookups, switches and destroys for an unknown name return that name;
// the failed switch logs and leaves the current scene as it was. Destroying the current scene
// leaves no current scene rather than falling back to main.
TEST_F(ApplicationBindings, ScenesAreAddedSwitchedAndDestroyedByName) {
    LogCapture log;
    ASSERT_TRUE(run(R"(
        none = tostring(app:get_current_scene()) .. " " .. app:get_current_scene_name()
        local a, b, c = app:add_scene_from_json("a.json", "main")
        added = table.concat({a, b, tostring(c)}, " ")
        added3 = table.concat({app:add_scene_from_json("b.json", "second", "cfg.json")}, " ")
        current = app:get_current_scene_name()
        local scene, name = app:get_scene_by_name("second")
        found = tostring(scene ~= nil) .. " " .. name
        local missing, missing_name = app:get_scene_by_name("nope")
        not_found = tostring(missing) .. " " .. missing_name
        active_missing = app:active_scene_by_name("nope") .. " " .. app:get_current_scene_name()
        app:active_scene_by_name("second")
        switched = app:get_current_scene_name()
        destroyed_missing = app:destroy_scene_by_name("nope")
        app:destroy_scene_by_name("second")
        after_destroy = tostring(app:get_current_scene()) .. " " .. app:get_current_scene_name()
    )"));
    EXPECT_EQ(global("none"), "nil NONE");
    EXPECT_EQ(global("added"), "a.json main nil");
    EXPECT_EQ(global("added3"), "b.json second cfg.json");
    EXPECT_EQ(global("current"), "main") << "only the first scene becomes current by itself";
    EXPECT_EQ(global("found"), "true second");
    EXPECT_EQ(global("not_found"), "nil nope");
    EXPECT_EQ(global("active_missing"), "nope main");
    EXPECT_TRUE(log.contains("No Scene Name is nope"));
    EXPECT_EQ(global("switched"), "second");
    EXPECT_EQ(port.of_type(AR_MSG_INTERACTION_SWITCHES).size(), 1u) << "the scene switched to announces its switches";
    EXPECT_EQ(global("destroyed_missing"), "nope");
    EXPECT_EQ(global("after_destroy"), "nil NONE");
}

// Moves the current scene's active camera from a script and compares its view matrix with
// glm::lookAt; with eye (0,0,5) looking at the origin, element [3][2] of that matrix is -5.
TEST_F(ApplicationBindings, CamerasAndFaceDataOfTheCurrentScene) {
    // The scene's default camera needs the world's component factories.
    test::WorldTestHost host;
    test::HostInstall install{&host};
    ASSERT_TRUE(run(R"(
        app:add_scene_from_json("a.json", "main")
        looked = table.concat({app:set_active_scene_camera_look_at("0,0,5", " 0, 0 ,0", "0,1,0")}, "|")
        app:set_camera_look_at("", "1,1,1", "0,1,0", false)
        face = app:get_face_data_handler()
        same_face = face == app:get_face_data_handler()
    )"));
    // The look-at call hands its three texts back unchanged, spacing included.
    EXPECT_EQ(global("looked"), "0,0,5| 0, 0 ,0|0,1,0");
    // The current scene is "main", the only scene the script added.
    ARScene* scene = app->get_current_scene();
    ASSERT_NE(scene, nullptr);
    ARCamera* camera = scene->get_active_camera();
    ASSERT_NE(camera, nullptr);
    const glm::mat4 looked_view = glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    camera->clear_view_override();  // the script's look-at is animated: end the move at its target
    EXPECT_NEAR(camera->get_property_mat44("view_matrix").to_glm()[3][2], looked_view[3][2], 1e-4f)
        << "an empty text in the second call changed nothing";
    EXPECT_EQ(global("same_face"), "true");
    EXPECT_NE(app->get_face_data_handler(), nullptr);
    lua_getglobal(state(), "face");
    EXPECT_EQ(tolua_tousertype(state(), -1, nullptr), app->get_face_data_handler());
    lua_pop(state(), 1);

    // No camera is named side, yet the call still returns the name it was given.
    ASSERT_TRUE(run("switched = app:switch_camera_by_name('side', true)"));
    EXPECT_EQ(global("switched"), "side");
    // The view to expect is the inverse of the camera's initial transform.
    const glm::mat4 initial = camera->get_property_mat44("initial_transform").to_glm();
    camera->clear_view_override();
    EXPECT_NEAR(camera->get_property_mat44("view_matrix").to_glm()[3][2], glm::inverse(initial)[3][2], 1e-3f)
        << "no camera named so: the active one goes back to its initial view";
}

// A script's pause is forced unless false or nil is passed; resume(false) does not lift a forced
// pause, while resume() does. Each case starts from a started application and ends with
// resume(true), which lifts any pause left over.
TEST_F(ApplicationBindings, ScriptPausesAreForcedUnlessSaidOtherwise) {
    struct Case {
        const char* calls;
        ApplicationRunState expected;
    };
    const Case cases[] = {
        {"app:pause() app:resume(false)", APP_STATE_PAUSED},
        {"app:pause() app:resume(false) app:resume()", APP_STATE_RUNNING},
        {"app:pause(false) app:resume(false)", APP_STATE_RUNNING},
        {"app:pause(nil) app:resume(false)", APP_STATE_RUNNING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        app->start();
        ASSERT_TRUE(run(c.calls));
        EXPECT_EQ(app->get_run_state(), c.expected);
        app->resume(true);
    }
}

// Music messages are found by their type numbers 1001, 1003 and 1005. A music pause while nothing
// plays sends nothing. After play, the first music pause sends the one 1003 message and the second
// is absorbed. resume_bg_music sends nothing while the application's own pause still holds the
// music, and only app:resume sends the 1005 message.
TEST_F(ApplicationBindings, BackgroundMusicPausesOnceForTwoReasons) {
    app->start();
    ASSERT_TRUE(run("app:pause_bg_music()"));
    EXPECT_TRUE(port.sent.empty()) << "nothing plays yet";
    ASSERT_TRUE(run("played = app:play_bg_music('song.mp3')"));
    EXPECT_EQ(global("played"), "song.mp3");
    ASSERT_TRUE(run("app:play_bg_music('song.mp3', 2, 1.9)"));
    const std::vector<SentMessage> plays = port.of_type(1001);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].data.get_int_or("loop", -1), 0) << "a left-out repeat count is 0, not the player's default";
    EXPECT_EQ(plays[0].data.get_float_or("delay", -1.0f), 0.0f);
    EXPECT_EQ(plays[1].data.get_int_or("loop", -1), 2);
    EXPECT_EQ(plays[1].data.get_float_or("delay", -1.0f), 1.0f) << "the delay is cut to whole units";
    ASSERT_TRUE(run("app:pause_bg_music() app:pause() app:pause_bg_music() app:resume_bg_music()"));
    EXPECT_EQ(port.of_type(1003).size(), 1u);
    EXPECT_TRUE(port.of_type(1005).empty()) << "the application still holds the music";
    ASSERT_TRUE(run("app:resume()"));
    EXPECT_EQ(port.of_type(1005).size(), 1u);
}

// Setting a handler sends a message with its flag at 1. The extra application also sends one for
// tracking found but gets no delivery, and after extra is deleted and collected, tracking found
// still reaches the handler once.
TEST_F(ApplicationBindings, TrackingAndOrientationHandlersFireOncePerMessage) {
    ASSERT_TRUE(run(R"(
        on_found = record("found")
        on_lost = record("lost")
        on_left = record("left")
        local h = app:get_lua_handler()
        app:set_on_tracking_found_handler(h:register_handle("on_found"))
        app:set_on_tracking_lost_handler(h:register_handle("on_lost"))
        app:set_on_landscape_left_handler(h:register_handle("on_left"))
        app:add_scene_from_json("a.json", "main")
        -- An application made by a script beside the current one must not add deliveries.
        extra = ae.ARApplication()
        extra:set_on_tracking_found_handler(h:register_handle("on_found"))
    )"));
    // One from app and one from extra.
    ASSERT_EQ(port.of_type(AR_MSG_SET_TRACKING_FOUND_HANDLER).size(), 2u);
    EXPECT_EQ(port.of_type(AR_MSG_SET_TRACKING_FOUND_HANDLER)[0].data.get_int_or("set_tracking_found_handler", 0), 1);
    EXPECT_EQ(port.of_type(AR_MSG_SET_TRACKING_LOST_HANDLER).size(), 1u);
    MapData left;
    left.put_string("orient", "landscape_left");
    dispatch(AR_MSG_TRACKING_FOUND);
    dispatch(AR_MSG_TRACKING_LOST);
    dispatch(AR_MSG_SCREEN_ORIENTATION, left);
    // The same orientation a second time adds no call.
    dispatch(AR_MSG_SCREEN_ORIENTATION, left);
    EXPECT_EQ(calls(), "found,lost,left");

    // Deleting an application the script made itself, unlike the current one, is allowed.
    ASSERT_TRUE(run("extra:delete() extra = nil collectgarbage()"));
    dispatch(AR_MSG_TRACKING_FOUND);
    EXPECT_EQ(calls(), "found,lost,left,found");
}

// Handlers get the event as a userdata that is valid only during the call, so copies kept by the
// script fail later.
TEST_F(ApplicationBindings, TouchAndGestureHandlersGetTheEventForTheCallOnly) {
    ASSERT_TRUE(run(R"(
        app:set_touch_handler(function(e) calls[#calls + 1] = "touch " .. e.x; kept_touch = e end)
        app:set_gesture_handler(function(e) calls[#calls + 1] = "gesture " .. e:get_type_string(); kept_gesture = e end)
    )"));
    TouchEvent touch(1, 10.0f, 20.0f, 0.0f, 0.0f, 5, TOUCH_PHASE_BEGIN, 1.0f);
    GestureEvent pinch(GESTURE_TWO_FINGER_PINCH, 1, 0, 1, -1, false, 0, 0, 0, 0, 10, 20, 0, 0, 0.7f);
    // The controller passes the events to the current application's handlers.
    controller->on_touch_event(&touch);
    controller->on_gesture_event(&pinch);
    EXPECT_EQ(calls(), "touch 10,gesture gesture_two_finger_pinch");

    LogCapture log;
    // Reading a field of a cut-off event logs an invalid self error and yields the field's name.
    ASSERT_TRUE(run("late = tostring(kept_touch.x) .. ' ' .. tostring(kept_gesture.delta_angle)"));
    EXPECT_EQ(global("late"), "x delta_angle") << "the events are cut off once the handler returned";
    EXPECT_TRUE(log.contains("invalid 'self' in accessing variable 'x''"));

    // Both calls run through, and afterwards neither handler fires.
    ASSERT_TRUE(run("app:set_touch_handler('not a function') app:set_gesture_handler()"));
    controller->on_touch_event(&touch);
    controller->on_gesture_event(&pinch);
    EXPECT_EQ(calls(), "touch 10,gesture gesture_two_finger_pinch") << "a value that is no function switches off";
}

// reset from a paused run returns to running and fires the loading-finish handler before the
// script one; algo and capture data reach their handlers as tables read by field.
TEST_F(ApplicationBindings, LoadingFinishAndDataHandlersRunThroughTheApplicationsVm) {
    ASSERT_TRUE(run(R"(
        on_finish = record("finish")
        app:set_on_loading_finish_handler(app:get_lua_handler():register_handle("on_finish"))
        app:set_script_loading_finish_handler(record("script finish"))
        app:set_algo_data_handler(function(t) calls[#calls + 1] = "algo " .. t.faces end)
        app:set_capture_data_handler(function(t) calls[#calls + 1] = "capture " .. t.texture_id end)
    )"));
    app->start();
    // Paused first, so reset must bring it back to running.
    app->pause(true);
    ASSERT_TRUE(run("app:reset()"));
    EXPECT_EQ(app->get_run_state(), APP_STATE_RUNNING);
    EXPECT_EQ(calls(), "finish,script finish");

    MapData algo;
    algo.put_int("faces", 2);
    MapData capture;
    capture.put_int("texture_id", 9);
    // The controller passes the data to the current application, whose handlers get it as Lua
    // tables.
    controller->dispatch_algo_data(algo);
    controller->dispatch_capture_data(capture);
    EXPECT_EQ(calls(), "finish,script finish,algo 2,capture 9");
}

// Function numbers are kept per VM: a setter called from another VM would leave the application a
// number that names some other function in its own VM, so it is refused and the slot keeps its
// function.
TEST_F(ApplicationBindings, FunctionsFromAnotherVmAreRefused) {
    // The case VM keeps the gesture function as 1 and the touch function as 2; the other VM keeps
    // its function as 1, which would reach the gesture function here.
    ASSERT_TRUE(run("app:set_gesture_handler(record('gesture')) app:set_touch_handler(record('case touch'))"));
    // A second VM reaching the same shared application through the controller.
    ARScriptVM other;
    LogCapture log;
    ASSERT_TRUE(other.do_string(
        "ae.ARApplication:shared_application():set_touch_handler(function() error('wrong VM') end)"));
    // The refusal is logged rather than failing the snippet, which still runs through.
    EXPECT_TRUE(log.contains("Lua error::set_touch_handler refused: the application belongs to another script VM"));
    TouchEvent touch(1, 0, 0, 0, 0, 0, TOUCH_PHASE_BEGIN, 0);
    controller->on_touch_event(&touch);
    // Only the case VM's touch function ran, so the slot kept it.
    EXPECT_EQ(calls(), "case touch");

    // Coroutines of the application's own VM are that VM.
    ASSERT_TRUE(run("coroutine.wrap(function() app:set_touch_handler(record('coroutine touch')) end)()"));
    controller->on_touch_event(&touch);
    // The coroutine's function replaced the touch function, and the earlier call stays recorded.
    EXPECT_EQ(calls(), "case touch,coroutine touch");
}

}  // namespace
}  // namespace ae::test
