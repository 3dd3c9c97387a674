/*
 * Tests ARApplication by pushing messages through the ArBridge singleton and checking which script
 * handlers run, what the application stores and what it sends out. A message reaches an
 * application only when the FakeHost names it as current. The fixture binds the application to a
 * ScriptFixture VM and makes it current before each test. RecordingPort keeps every outgoing
 * message, so tests can check message types and payloads. Scene-dependent reactions need add_scene
 * first.
 */
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/log/constants.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "engine/base/data/ar_data_handler.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/data/touch_event.h"
#include "engine/log/constants.h"
#include "engine/warpper/ar_face_data_handler.h"
#include "engine/warpper/ar_scene.h"
#include "support/case_scene_files.h"
#include "support/test_support.h"

namespace {

using ae::ARApplication;
using ae::test::FakeHost;
using ae::test::RecordingPort;
using ae::test::ScriptFixture;

// Sends one message of the given type through the bridge singleton, with an empty map when no data
// is given; the other arguments are the same for every test.
void dispatch(int type, const ae::MapData& data = ae::MapData()) {
    ae::ArBridge::get_instance()->dispatch_message(type, 1, data, -1);
}

// Builds the payload an orientation message reads, under the key "orient"; dispatching without it
// shows what an absent key does.
ae::MapData orient(const std::string& orientation) {
    ae::MapData data;
    data.put_string("orient", orientation);
    return data;
}

// An application made current, with a script VM and a current scene.
class ARApplicationTest : public ::testing::Test {
protected:
    // Handle numbers resolve only in the bound VM, so binding must come before any handler is set;
    // making the app current lets dispatched messages reach it.
    void SetUp() override {
        app.set_lua_handler(script.handler());
        host.current = &app;
    }
    // Gives the application a current scene; the lost, orientation and offscreen-button reactions
    // do nothing without one.
    void add_scene() { app.add_scene_from_json("scene.json", "main", "common_config.json"); }

    // Records each message the application sends out, in order, for types() and sent.
    RecordingPort port;
    FakeHost host;
    ScriptFixture script;
    ae::test::CaseSceneFiles files;
    // Declared last, so it is destroyed first, while the VM, host and port it may touch on
    // destruction still exist.
    ARApplication app;
};

// Defaults of an application that has had no messages; culling reads false because no
// get_cull_face callback is installed.
TEST_F(ARApplicationTest, PropertiesOfANewApplication) {
    EXPECT_EQ(app.get_property_string("device_orientation"), "portrait");
    EXPECT_TRUE(app.get_property_bool("foreground"));
    ae::ARVec2 size = app.get_property_vec2("screen_size");
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, 0.0f);
    EXPECT_EQ(app.get_property_string("name"), "udefined");
    EXPECT_EQ(app.get_property_string("platform_name"), "undefined");
    EXPECT_EQ(app.get_property_string("version_string"), ae::Constants::version);
    EXPECT_FALSE(app.get_property_bool("backface_culling")) << "no culling query installed";

    // A zero width reads back as 1080, while the height 640 is kept as given.
    app.set_screen_size(0, 640);
    size = app.get_property_vec2("screen_size");
    EXPECT_EQ(size.x, 1080.0f);
    EXPECT_EQ(size.y, 640.0f);
}

// Culling is written through scene_callbacks and read through arapp_scene_callbacks; both lambdas
// share the local flag, so the read shows the write.
TEST_F(ARApplicationTest, WritablePropertiesAreNameAndCulling) {
    bool culling = false;
    app.scene_callbacks().set_cull_face = [&culling](bool enabled) { culling = enabled; };
    app.arapp_scene_callbacks().get_cull_face = [&culling] { return culling; };
    app.set_property_string("name", "face_case");
    EXPECT_EQ(app.get_name(), "face_case");
    EXPECT_EQ(app.get_property_string("name"), "face_case");
    app.set_property_bool("backface_culling", true);
    EXPECT_TRUE(culling);
    EXPECT_TRUE(app.get_property_bool("backface_culling"));

    // Writes to the other properties are ignored: each one still reads its default afterwards.
    app.set_property_vec2("screen_size", ae::ARVec2(5, 6));
    app.set_property_string("platform_name", "other");
    app.set_property_string("device_orientation", "landscape_left");
    app.set_property_bool("foreground", false);
    EXPECT_EQ(app.get_property_vec2("screen_size").x, 0.0f);
    EXPECT_EQ(app.get_property_string("platform_name"), "undefined");
    EXPECT_EQ(app.get_property_string("device_orientation"), "portrait");
    EXPECT_TRUE(app.get_property_bool("foreground"));
}

// A handler runs only when the orientation changes, so the repeated landscape_left adds nothing to
// calls().
TEST_F(ARApplicationTest, OrientationMessagesCallTheHandlerOfTheNewOrientationOnce) {
    add_scene();
    app.set_on_landscape_left_handler(script.handle("on_left"));
    app.set_on_portrait_handler(script.handle("on_portrait"));
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION, orient("landscape_left"));
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION, orient("landscape_left"));
    EXPECT_EQ(script.calls(), "on_left");
    EXPECT_EQ(app.get_device_orientation(), "landscape_left");

    // Orientations with no handler set, including unknown text, are stored without calling
    // anything.
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION, orient("portrait_upsidedown"));
    EXPECT_EQ(app.get_property_string("device_orientation"), "portrait_upsidedown");
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION, orient("sideways"));
    EXPECT_EQ(app.get_device_orientation(), "sideways") << "an unknown text is stored too";
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION, orient("portrait"));
    EXPECT_EQ(script.calls(), "on_left,on_portrait");

    // -1 clears the right-landscape handler, so the change to landscape_right calls nothing.
    app.set_on_landscape_right_handler(-1);
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION, orient("landscape_right"));
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION);
    EXPECT_EQ(app.get_device_orientation(), "") << "an absent text reads empty";
    EXPECT_EQ(script.calls(), "on_left,on_portrait");
}

// With no current scene, the orientation text is still stored but no handler runs.
TEST_F(ARApplicationTest, OrientationWithoutACurrentSceneOnlyStoresTheText) {
    app.set_on_landscape_right_handler(script.handle("on_right"));
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION, orient("landscape_right"));
    EXPECT_EQ(script.calls(), "");
    EXPECT_EQ(app.get_device_orientation(), "landscape_right");
}

// An absent is_foreground key leaves the flag unchanged; 0 reads false and any other value, such
// as 5, reads true.
TEST_F(ARApplicationTest, ForegroundMessage) {
    dispatch(ae::AR_MSG_FOREGROUND_STATE);
    EXPECT_TRUE(app.is_foreground()) << "no value: unchanged";
    ae::MapData data;
    data.put_int("is_foreground", 0);
    dispatch(ae::AR_MSG_FOREGROUND_STATE, data);
    EXPECT_FALSE(app.get_property_bool("foreground"));
    dispatch(ae::AR_MSG_FOREGROUND_STATE);
    EXPECT_FALSE(app.is_foreground());
    data.put_int("is_foreground", 5);
    dispatch(ae::AR_MSG_FOREGROUND_STATE, data);
    EXPECT_TRUE(app.is_foreground());
}

TEST_F(ARApplicationTest, TrackingHandlersAreAnnouncedAndCalled) {
    app.set_on_tracking_found_handler(script.handle("on_found"));
    app.set_on_tracking_lost_handler(script.handle("on_lost"));
    // Each setter announces itself once: 103 for found, 104 for lost, each carrying a single int
    // flag of 1.
    ASSERT_EQ(port.types(), (std::vector<int>{103, 104}));
    EXPECT_EQ(port.sent[0].data.get_size(), 1);
    EXPECT_EQ(port.sent[0].data.get_int_or("set_tracking_found_handler", 0), 1);
    EXPECT_EQ(port.sent[1].data.get_int_or("set_tracking_lost_handler", 0), 1);

    // The found handler runs without a scene, unlike the lost one.
    dispatch(ae::AR_MSG_TRACKING_FOUND);
    dispatch(ae::AR_MSG_TRACKING_LOST);  // no current scene: the lost reaction does nothing
    EXPECT_EQ(script.calls(), "on_found");
    add_scene();
    dispatch(ae::AR_MSG_TRACKING_LOST);
    EXPECT_EQ(script.calls(), "on_found,on_lost");
}

TEST_F(ARApplicationTest, TrackingLostWithoutAHandlerHidesTheScene) {
    add_scene();
    app.get_current_scene()->set_visible(true);
    port.sent.clear();
    // The second lost sends nothing more, so only one MODEL_HIDDEN message is recorded for two
    // lost messages.
    dispatch(ae::AR_MSG_TRACKING_LOST);
    dispatch(ae::AR_MSG_TRACKING_LOST);
    EXPECT_EQ(port.types(), std::vector<int>{ae::AR_MSG_MODEL_HIDDEN});
    EXPECT_FALSE(app.get_current_scene()->is_visible());

    app.get_current_scene()->set_visible(true);
    // -1 as the lost handler turns off both the script call and the default hide.
    app.set_on_tracking_lost_handler(-1);
    port.sent.clear();
    dispatch(ae::AR_MSG_TRACKING_LOST);
    EXPECT_TRUE(app.get_current_scene()->is_visible()) << "-1 keeps the scene visible and silent";
    EXPECT_TRUE(port.sent.empty());
}

TEST_F(ARApplicationTest, MessagesReachOnlyTheCurrentApplicationOnce) {
    // A second application that is never made current: its handler must not run while app is
    // current.
    ARApplication templete;
    templete.set_lua_handler(script.handler());
    int lost = 0;
    // Counts lost reactions on app itself, to show the one message reached it exactly once.
    app.arapp_scene_callbacks().on_tracking_lost = [&lost] { ++lost; };
    app.set_on_tracking_found_handler(script.handle("on_found"));
    templete.set_on_tracking_found_handler(script.handle("on_templete_found"));
    dispatch(ae::AR_MSG_TRACKING_FOUND);
    dispatch(ae::AR_MSG_TRACKING_LOST);
    EXPECT_EQ(script.calls(), "on_found");
    EXPECT_EQ(lost, 1);

    host.current = &templete;
    dispatch(ae::AR_MSG_TRACKING_FOUND);
    EXPECT_EQ(script.calls(), "on_found,on_templete_found");

    // With no current application, every message is dropped and app keeps its portrait
    // orientation.
    host.current = nullptr;
    dispatch(ae::AR_MSG_TRACKING_FOUND);
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION, orient("landscape_left"));
    EXPECT_EQ(script.calls(), "on_found,on_templete_found");
    EXPECT_EQ(app.get_device_orientation(), "portrait");
}

TEST_F(ARApplicationTest, DestroyedApplicationsLeaveNoHandlerBehind) {
    // Made current and then freed, so the host keeps a dangling pointer.
    auto* gone = new ARApplication();
    host.current = gone;
    delete gone;
    // The host still names the deleted object, so a handler it left registered would pass its
    // "am I current" check and touch freed memory (ASan reports it).
    dispatch(ae::AR_MSG_TRACKING_FOUND);
    dispatch(ae::AR_MSG_SCREEN_ORIENTATION, orient("landscape_left"));
    // Clears the pointer so the freed address does not outlive this test.
    host.current = nullptr;
}

// A new VM numbers its handles and functions from 1 again, so the numbers an application kept for
// its old VM must not be called through the new one.
TEST_F(ARApplicationTest, BindingToAnotherVmForgetsEveryHandler) {
    // A scene is needed so the lost and orientation messages reach their handlers.
    add_scene();
    ae::MapData left;
    left.put_string("orient", "landscape_left");
    ae::TouchEvent touch(1, 0.0f, 0.0f, 0.0f, 0.0f, 5, ae::TOUCH_PHASE_BEGIN, 1.0f);
    ae::GestureEvent gesture(0, 5, 1, -1, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    ae::MapData algo;
    // The same numbers in each VM, under names of that VM.
    auto install = [this](ScriptFixture& vm, const std::string& prefix) {
        app.set_on_loading_finish_handler(vm.handle(prefix + "finish"));
        app.set_on_tracking_found_handler(vm.handle(prefix + "found"));
        app.set_on_tracking_lost_handler(vm.handle(prefix + "lost"));
        app.set_on_landscape_left_handler(vm.handle(prefix + "left"));
        app.set_script_loading_finish_handler(vm.function(prefix + "script_finish"));
        app.set_algo_data_handler(vm.function(prefix + "algo"));
        app.set_touch_handler(vm.function(prefix + "touch"));
        app.set_gesture_handler(vm.function(prefix + "gesture"));
    };
    // reset() calls the loading-finish and script-finish handlers; the remaining steps fire each
    // other handler once, in the order the expected calls() list below follows.
    auto fire_all = [&] {
        app.reset();
        app.call_algo_data_handler(&algo);
        dispatch(ae::AR_MSG_TRACKING_FOUND);
        dispatch(ae::AR_MSG_TRACKING_LOST);
        dispatch(ae::AR_MSG_SCREEN_ORIENTATION, left);
        app.call_touch_handler(&touch);
        app.call_gesture_handler(&gesture);
    };
    install(script, "old_");
    ScriptFixture next;
    // Registers the new VM's names in install's order, so its numbers match the ones the old VM
    // gave app.
    for (const char* name : {"finish", "found", "lost", "left"}) next.handle(std::string("new_") + name);
    for (const char* name : {"script_finish", "algo", "touch", "gesture"}) next.function(std::string("new_") + name);
    // Made visible so that a lost message with no handler shows up as hiding.
    app.get_current_scene()->set_visible(true);

    app.set_lua_handler(next.handler());
    fire_all();
    EXPECT_EQ(next.calls(), "") << "no number of the old VM reached the new one";
    EXPECT_EQ(script.calls(), "");
    EXPECT_FALSE(app.get_current_scene()->is_visible()) << "without a lost handler the scene hides again";

    // Handlers set after binding belong to next, so they must survive rebinding to the same VM.
    install(next, "again_");
    app.set_lua_handler(next.handler());  // the same VM again: nothing is forgotten
    fire_all();
    // Order traced: reset gives finish and script_finish, then algo, found and lost, with touch
    // and gesture last; left is absent because the first fire_all already stored landscape_left.
    EXPECT_EQ(next.calls(), "again_finish,again_script_finish,again_algo,again_found,again_lost,again_touch,again_gesture")
        << "the orientation did not change this time";
}

TEST_F(ARApplicationTest, TouchAndGestureHandlersTakeTheEvent) {
    // Each Lua handler records the Lua type of its argument, so calls() shows how the event
    // reaches the script.
    script.vm->do_string("function on_touch(e) calls[#calls + 1] = 'touch ' .. type(e) end\n"
                         "function on_gesture(e) calls[#calls + 1] = 'gesture ' .. type(e) end\n");
    // Takes a registry reference to the named global function and pops the function from the
    // stack.
    auto keep = [this](const char* name) {
        lua_getglobal(script.state(), name);
        int number = ae::lua_ref_function(script.state(), -1);
        lua_pop(script.state(), 1);
        return number;
    };
    ae::TouchEvent touch(1, 10.0f, 20.0f, 0.0f, 0.0f, 5, ae::TOUCH_PHASE_BEGIN, 1.0f);
    ae::GestureEvent gesture(0, 5, 1, -1, 0, false, 10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Before any setter the touch handler is unset; setting 0 also calls nothing.
    app.call_touch_handler(&touch);
    app.set_touch_handler(0);
    app.call_touch_handler(&touch);
    EXPECT_EQ(script.calls(), "") << "-1 and 0 are never called";
    app.set_touch_handler(keep("on_touch"));
    app.set_gesture_handler(keep("on_gesture"));
    app.call_touch_handler(&touch);
    app.call_gesture_handler(&gesture);
    EXPECT_EQ(script.calls(), "touch userdata,gesture userdata");

    // After unbinding the VM, calls are dropped even though the touch number is still set.
    app.set_lua_handler(nullptr);
    app.call_touch_handler(&touch);
    EXPECT_EQ(script.calls(), "touch userdata,gesture userdata");
}

TEST_F(ARApplicationTest, OffscreenButtonHandlersGoToTheCurrentScene) {
    // No scene yet, so handle 4 is dropped rather than stored for later.
    app.set_show_offscreen_button_handler(4);  // no scene: nothing
    add_scene();
    app.set_show_offscreen_button_handler(5);
    app.set_hide_offscreen_button_handler(6);
    ae::ARScene* scene = app.get_current_scene();
    EXPECT_EQ(scene->get_guidance_handler(ae::GUIDANCE_SHOW_BUTTON), 5);
    EXPECT_EQ(scene->get_guidance_handler(ae::GUIDANCE_HIDE_BUTTON), 6);
    // The guidance flag set through the application callbacks is seen by the current scene.
    app.arapp_scene_callbacks().set_guidance_active(true);
    EXPECT_TRUE(scene->is_guidance_working());
}

TEST_F(ARApplicationTest, DataHandlersAreMadeOnceOnFirstUse) {
    // Handlers are made on first request, and later requests return the same pointer.
    ae::ARFaceDataHandler* face = app.get_face_data_handler();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(app.get_face_data_handler(), face);
    ae::ARDataHandler* data = app.get_data_handler();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(app.get_data_handler(), data);

    ARApplication bare;
    // With no face factory installed, there is nothing to make the handler from, so the getter
    // gives null.
    bare.face_callbacks().factory = nullptr;
    EXPECT_EQ(bare.get_face_data_handler(), nullptr);
}

TEST_F(ARApplicationTest, SharedApplicationIsTheCurrentOneOrANewDefault) {
    // With a current application, that one is returned and the host is asked to add nothing.
    EXPECT_EQ(ARApplication::shared_application(), &app);
    EXPECT_TRUE(host.added.empty());
    host.current = nullptr;
    // With none current, the host is asked to add the default-named app; FakeHost only records the
    // request, so the result stays null.
    EXPECT_EQ(ARApplication::shared_application(), nullptr);
    EXPECT_EQ(host.added, std::vector<std::string>{ae::Constants::low_version_def_app_name});
}

// No fixture here: logging and the shared application work without any app having been made
// current.
TEST(ARApplicationStandaloneTest, LuaErrorsAreLoggedWithoutAnyApplication) {
    ae::test::LogCapture log;
    ARApplication::print_lua_error("boom");
    EXPECT_TRUE(log.contains("(ar_application:"));
    EXPECT_TRUE(log.contains("Lua error::boom\n"));
    // The controller is installed with the library: asking for the shared application makes the
    // default one.
    ARApplication* shared = ARApplication::shared_application();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->get_name(), ae::Constants::low_version_def_app_name);
    EXPECT_EQ(ARApplication::shared_application(), shared);
    // Destroys the controller that owns the default application, so it does not carry over into
    // later tests.
    ae::ARApplicationController::destroy_instance();
}

}  // namespace
