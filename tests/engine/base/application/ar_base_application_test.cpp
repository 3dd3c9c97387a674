/*
 * Tests ARBaseApplication's lifecycle, loading reports, script handlers, platform request
 * messages, background music, scene list, camera views, input routing and timer teardown. Most
 * tests build a fresh application and watch what leaves it. A RecordingPort collects the messages
 * it sends, and a ScriptFixture's Lua VM gathers script calls in a `calls` table that
 * `script.calls()` returns. A CallbackLog swaps in recording lambdas for the lifecycle callbacks.
 * Tests that reach Lua through LuaUtils install the fixture's VM with set_script_host and clear it
 * again before they return, so later tests never see a VM that is gone.
 */
#include "engine/base/application/ar_base_application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app_test_support.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/lua_utils.h"
#include "engine/base/luavm/script_host.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/rendering/pod/model_load_cancel.h"
#include "engine/warpper/ar_scene.h"
#include "engine/system/world/world_test_host.h"
#include "engine/warpper/ar_camera.h"
#include "support/case_scene_files.h"
#include "support/recording_port.h"
#include "support/test_support.h"

namespace {

using ae::ARBaseApplication;
using ae::test::RecordingPort;

// The callbacks that the base application adds to the lifecycle, recorded in order.
struct CallbackLog {
    // Overwrites whatever callbacks the application held, so only calls made after construction
    // are logged. The lambdas capture `this`, so the log must outlive every use of the
    // application's callbacks and must not be copied or moved.
    explicit CallbackLog(ARBaseApplication& application) {
        application.functions().pause_engine = note("pause_engine");
        application.functions().resume_engine = note("resume_engine");
        application.functions().reset_engine = note("reset_engine");
        application.scene_callbacks().finish_camera_transition = note("finish_camera_transition");
        application.music_callbacks().pause = [this](bool by_script) { note_flag("music_pause", by_script); };
        application.music_callbacks().resume = [this](bool by_script) { note_flag("music_resume", by_script); };
    }
    // The name is captured by value, so the closure stays valid after the caller's string is gone.
    std::function<void()> note(const std::string& name) {
        return [this, name] { add(name); };
    }
    void note_flag(const std::string& name, bool flag) { add(name + (flag ? "(true)" : "(false)")); }
    // Joins entries with commas and puts none before the first: add("a") then add("b") gives
    // "a,b".
    void add(const std::string& call) { text += (text.empty() ? "" : ",") + call; }
    // Returns the text and empties it, so each check sees only the calls made since the previous
    // take.
    std::string take() { return std::exchange(text, std::string()); }
    std::string text;
};

// A forced pause is lifted only by resume(true). A plain pause is lifted by resume_unless_forced.
TEST(ARBaseApplicationTest, PauseAndResumeWithForce) {
    ARBaseApplication application;
    CallbackLog log(application);

    // The application was never started, so there is no pause_engine, but the camera transition
    // and music are still paused and the state stays STOPPED.
    application.pause(true);
    EXPECT_EQ(log.take(), "finish_camera_transition,music_pause(false)") << "a stopped application pauses nothing else";
    EXPECT_EQ(application.get_run_state(), ae::APP_STATE_STOPPED);
    // A non-forced resume leaves the forced flag in place and emits nothing.
    application.resume(false);
    EXPECT_EQ(log.take(), "") << "the forced pause was recorded even while stopped";

    // resume(true) clears the forced flag before start. The take then drops whatever start logged,
    // so the next check sees only the pause.
    application.resume(true);
    application.start();
    log.take();
    // Once running, a forced pause also calls pause_engine and moves the state to PAUSED.
    application.pause(true);
    EXPECT_EQ(log.take(), "finish_camera_transition,pause_engine,music_pause(false)");
    EXPECT_EQ(application.get_run_state(), ae::APP_STATE_PAUSED);
    // Neither a non-forced resume nor resume_unless_forced may end a forced pause, so the state
    // stays PAUSED and nothing is logged.
    application.resume(false);
    application.resume_unless_forced();
    EXPECT_EQ(application.get_run_state(), ae::APP_STATE_PAUSED);
    EXPECT_EQ(log.take(), "");
    application.resume(true);
    EXPECT_EQ(application.get_run_state(), ae::APP_STATE_RUNNING);
    EXPECT_EQ(log.take(), "resume_engine,music_resume(false)");

    // A plain pause followed by resume_unless_forced runs the whole pause and resume sequence and
    // ends RUNNING.
    application.pause_without_force();
    application.resume_unless_forced();
    EXPECT_EQ(application.get_run_state(), ae::APP_STATE_RUNNING);
    EXPECT_EQ(log.take(), "finish_camera_transition,pause_engine,music_pause(false),resume_engine,music_resume(false)");
}

// reset must leave a paused application RUNNING, call only reset_engine, run both finish handlers
// and drop pending delayed Lua calls.
TEST(ARBaseApplicationTest, ResetRunsAPausedApplicationCancelsDelayedCallsAndRunsTheFinishHandlers) {
    ae::test::ScriptFixture script;
    // LuaUtils finds its VM through this host getter. The host is cleared at the end because the
    // fixture's VM dies with the test.
    ae::set_script_host({[&script] { return script.vm.get(); }, nullptr});
    ARBaseApplication application;
    application.set_lua_handler(script.handler());
    application.set_on_loading_finish_handler(script.handle("on_finish"));
    application.set_script_loading_finish_handler(script.function("on_script_finish"));
    // The log is attached after start and pause, so only what reset itself triggers is recorded.
    application.start();
    application.pause();
    CallbackLog log(application);
    script.vm->do_string("function late() calls[#calls + 1] = 'late' end");
    // Schedules the global `late` to run after 5 ms through the TimerManager.
    ae::LuaUtils::call_function_after_delay(5, "late");

    // Even though the application was paused, reset calls no resume callbacks. It calls the
    // loading-finish handle first and then the script-finish function.
    application.reset();
    EXPECT_EQ(application.get_run_state(), ae::APP_STATE_RUNNING);
    EXPECT_EQ(log.take(), "reset_engine") << "no resume callbacks";
    EXPECT_EQ(script.calls(), "on_finish,on_script_finish");
    // Sleeping 10 ms, past the 5 ms delay, means an update would fire the timer if reset had left
    // it alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ae::TimerManager::get_instance()->update();
    EXPECT_EQ(script.calls(), "on_finish,on_script_finish") << "the delayed call was cancelled";
    ae::set_script_host({});
}

// Without a case_loaded callback, the application reports the result itself for both outcomes.
TEST(ARBaseApplicationTest, CaseLoadingResultWithoutTheSceneCallback) {
    for (bool succeeded : {false, true}) {
        SCOPED_TRACE(succeeded);
        RecordingPort port;
        ae::test::ScriptFixture script;
        ARBaseApplication application;
        // Clearing case_loaded sends the result down the application's own path instead of the
        // scene callback.
        application.scene_callbacks().case_loaded = nullptr;
        bool shown = false;
        application.scene_callbacks().show_scene = [&shown] { shown = true; };
        ae::ARApplicationContext context;
        // The context's case_id is copied into the CASE_LOADED message.
        context.case_id = 7;
        application.set_application_context(context);
        application.set_lua_handler(script.handler());
        application.set_on_loading_finish_handler(script.handle("on_finish"));
        application.start();
        ae::test::LogCapture log;

        // Exactly one message is sent, and it has two keys: case_id and succeeded as 1 or 0. A
        // failure stops the started application, skips on_finish and never calls show_scene.
        application.on_case_loading_complete(succeeded);
        ASSERT_EQ(port.types(), std::vector<int>{ae::AR_MSG_CASE_LOADED});
        const ae::MapData& data = port.sent[0].data;
        EXPECT_EQ(data.get_size(), 2);
        EXPECT_EQ(data.get_int_or("case_id", -1), 7);
        EXPECT_EQ(data.get_int_or("succeeded", -1), succeeded ? 1 : 0);
        EXPECT_TRUE(log.contains(std::string("(ar_base_application:")));
        EXPECT_TRUE(log.contains(std::string("LMVEngine on_case_loading_complete succeeded： ") + (succeeded ? "1" : "0")));
        EXPECT_EQ(log.contains("loading case failed, please check the resource package"), !succeeded);
        EXPECT_EQ(application.get_run_state(), succeeded ? ae::APP_STATE_RUNNING : ae::APP_STATE_STOPPED);
        EXPECT_EQ(script.calls(), succeeded ? "on_finish" : "");
        EXPECT_EQ(shown, succeeded);
    }
}

// Through the scene callback, the report also carries show_immediately and the scene's imu relay
// flag. Both are 1 only when loading succeeded and a scene exists.
TEST(ARBaseApplicationTest, CaseLoadingResultThroughTheSceneCallbackReportsTheScenesFlags) {
    struct Case {
        bool succeeded;
        bool with_scene;
        int show;
        int imu;
    };
    for (const Case& c : {Case{true, true, 1, 1}, Case{true, false, 0, 0}, Case{false, true, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.succeeded) + std::to_string(c.with_scene));
        RecordingPort port;
        ae::test::CaseSceneFiles files;
        ARBaseApplication application;
        if (c.with_scene) {
            // Adding a scene sends its own messages, such as loading progress. The port is cleared
            // afterwards so only the loading result remains.
            application.add_scene_from_json("scene.json", "main", "common_config.json");
            ASSERT_NE(application.get_current_scene(), nullptr);
            // Setting this flag is what makes the report's imu_relay_ctrl_when_track_lost read 1
            // in the success case.
            application.get_current_scene()->set_if_imu_relay_ctrl_when_track_lost(true);
            port.sent.clear();
        }
        ae::test::LogCapture log;
        application.on_case_loading_complete(c.succeeded);
        ASSERT_EQ(port.types(), std::vector<int>{ae::AR_MSG_CASE_LOADED});
        const ae::MapData& data = port.sent[0].data;
        // No application context was set, so case_id comes out as -1.
        EXPECT_EQ(data.get_int_or("case_id", 0), -1);
        EXPECT_EQ(data.get_int_or("succeeded", -1), c.succeeded ? 1 : 0);
        EXPECT_EQ(data.get_int_or("show_immediately", -1), c.show);
        EXPECT_EQ(data.get_int_or("imu_relay_ctrl_when_track_lost", -1), c.imu);
        EXPECT_EQ(application.get_run_state(), c.succeeded ? ae::APP_STATE_RUNNING : ae::APP_STATE_STOPPED);
        EXPECT_EQ(log.contains("loading case failed"), !c.succeeded);
        if (c.with_scene) {
            // The scene is made visible in every case that has one, even a failed load, and no
            // MODEL_SHOWN message is sent.
            EXPECT_TRUE(application.get_current_scene()->is_visible()) << "shown silently";
        }
        EXPECT_TRUE(port.of_type(ae::AR_MSG_MODEL_SHOWN).empty());
    }
}

// A template result sends TEMPLETE_LOADED with four keys. Success leaves the application RUNNING
// and runs the script-finish function.
TEST(ARBaseApplicationTest, TemplateLoadingResult) {
    for (bool succeeded : {false, true}) {
        RecordingPort port;
        ae::test::ScriptFixture script;
        ARBaseApplication application;
        application.set_lua_handler(script.handler());
        application.set_script_loading_finish_handler(script.function("on_script_finish"));
        // Only the failing run is started first. So the success run shows a stopped application
        // moving to RUNNING, and the failure run shows a started one being stopped.
        if (!succeeded) application.start();
        ae::test::LogCapture log;
        application.on_templete_loading_complete(succeeded);
        ASSERT_EQ(port.types(), std::vector<int>{ae::AR_MSG_TEMPLETE_LOADED});
        const ae::MapData& data = port.sent[0].data;
        EXPECT_EQ(data.get_size(), 4);
        EXPECT_EQ(data.get_int_or("succeeded", -1), succeeded ? 1 : 0);
        EXPECT_EQ(data.get_int_or("show_immediately", -1), 0);
        EXPECT_EQ(data.get_int_or("imu_relay_ctrl_when_track_lost", -1), 0);
        EXPECT_EQ(application.get_run_state(), succeeded ? ae::APP_STATE_RUNNING : ae::APP_STATE_STOPPED);
        EXPECT_TRUE(log.contains("LMVEngine on_templete_loading_complete succeeded"));
        EXPECT_EQ(log.contains("loading templete failed, please check the resource package"), !succeeded);
        EXPECT_EQ(script.calls(), succeeded ? "on_script_finish" : "");
    }
}

// Data handlers and reset call no script while no lua handler is set. With one set, reset still
// calls nothing while the loading-finish handle and script handler keep their initial values.
TEST(ARBaseApplicationTest, NoScriptIsCalledWithoutAMessageHandlerOrWithTheInitialNumbers) {
    ae::test::ScriptFixture script;
    ARBaseApplication application;
    // These references are set, but the calls below go nowhere because set_lua_handler has not
    // been called yet.
    application.set_algo_data_handler(script.function("on_algo"));
    application.set_capture_data_handler(script.function("on_capture"));
    ae::MapData data;
    application.call_algo_data_handler(&data);
    application.call_capture_data_handler(&data);
    application.reset();
    EXPECT_EQ(script.calls(), "");

    // With the handler now present, reset still reaches no script, because the handles it would
    // use were never set.
    application.set_lua_handler(script.handler());
    application.reset();
    EXPECT_EQ(script.calls(), "") << "loading-finish handle -1 and script handler -1 call nothing";
}

// The MapData reaches Lua as a table, so the handler reads `t.kind`.
TEST(ARBaseApplicationTest, DataHandlersGetTheMap) {
    ae::test::ScriptFixture script;
    ARBaseApplication application;
    application.set_lua_handler(script.handler());
    ae::MapData data;
    data.put_string("kind", "face");
    application.call_algo_data_handler(&data);  // no handler yet: nothing
    script.vm->do_string("function on_data(t) calls[#calls + 1] = t.kind end");
    // Pushes the global, references the function at the stack top (-1), then pops it so the Lua
    // stack is left balanced.
    lua_getglobal(script.state(), "on_data");
    int number = ae::lua_ref_function(script.state(), -1);
    lua_pop(script.state(), 1);
    // One reference serves both handlers, so the call order alone produces "face,capture".
    application.set_algo_data_handler(number);
    application.set_capture_data_handler(number);
    application.call_algo_data_handler(&data);
    data.put_string("kind", "capture");
    application.call_capture_data_handler(&data);
    EXPECT_EQ(script.calls(), "face,capture");
}

// Each platform request sends exactly one message of its own type, with exactly the listed payload
// keys.
TEST(ARBaseApplicationTest, PlatformRequestsSendTheirMessages) {
    struct Case {
        const char* name;
        std::function<void(ARBaseApplication&)> request;
        int type;
        std::function<bool(const ae::MapData&)> payload;
    };
    // Builds a predicate that checks each key against its expected value. A missing key falls back
    // to value + 1 and fails: for {"type", 2}, a missing "type" reads 3.
    auto ints = [](std::vector<std::pair<const char*, int>> expected) {
        return [expected](const ae::MapData& data) {
            for (auto& [key, value] : expected) {
                if (data.get_int_or(key, value + 1) != value) return false;
            }
            return true;
        };
    };
    const Case cases[] = {
        {"open_url", [](ARBaseApplication& a) { a.open_url("https://example.test/x", static_cast<int>(1.7)); }, 1301,
         [](const ae::MapData& d) {
             // The cast turns 1.7 into 1, so the url message must carry type 1 and the url, and
             // nothing else.
             return d.get_size() == 2 && d.get_int_or("type", 0) == 1 && d.get_string("url") == "https://example.test/x";
         }},
        {"call", [](ARBaseApplication& a) { a.call("+100200"); }, 1401,
         [](const ae::MapData& d) { return d.get_size() == 1 && d.get_string("number") == "+100200"; }},
        {"vibrate", [](ARBaseApplication& a) { a.vibrate(2, 500, "0,100,50"); }, 1501,
         [&](const ae::MapData& d) {
             // Vibrate sends type and interval as ints and the pattern as the same string, three
             // keys in all.
             return d.get_size() == 3 && ints({{"type", 2}, {"interval", 500}})(d) && d.get_string("pattern") == "0,100,50";
         }},
        {"open_imu_service", [](ARBaseApplication& a) { a.open_imu_service(3, 1); }, 301,
         [&](const ae::MapData& d) { return d.get_size() == 2 && ints({{"type", 3}, {"init_pos", 1}})(d); }},
        {"close_imu_service", [](ARBaseApplication& a) { a.close_imu_service(); }, 303,
         [](const ae::MapData& d) { return d.get_size() == 0; }},
        {"reset_imu_location", [](ARBaseApplication& a) { a.reset_imu_location(1); }, 305,
         [&](const ae::MapData& d) { return d.get_size() == 1 && ints({{"with_interaction", 1}})(d); }},
        {"mirror_driven_data", [](ARBaseApplication& a) { a.mirror_driven_data(true); }, 306,
         [&](const ae::MapData& d) { return d.get_size() == 1 && ints({{"is_mirrored", 1}})(d); }},
        {"switch_app_type", [](ARBaseApplication& a) { a.switch_app_type("game"); }, 401,
         [](const ae::MapData& d) { return d.get_size() == 1 && d.get_string("app_type") == "game"; }},
    };
    // Each case gets a fresh port and application, so the port holds only that request's message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPort port;
        ARBaseApplication application;
        c.request(application);
        ASSERT_EQ(port.types(), std::vector<int>{c.type});
        EXPECT_TRUE(c.payload(port.sent[0].data));
    }
}

// The music requests reach their callbacks. Script-issued pause and resume pass true, and play
// hands over the path and a params map.
TEST(ARBaseApplicationTest, BackgroundMusicRequests) {
    ARBaseApplication application;
    std::string path;
    int repeat_count = 0;
    int delay = 0;
    std::string flags;
    // The params map carries repeat_count and delay, read here with -1 as the fallback for a
    // missing key.
    application.music_callbacks().play = [&](const std::string& p, ae::MapData* params) {
        path = p;
        repeat_count = params->get_int_or("repeat_count", -1);
        delay = params->get_int_or("delay", -1);
    };
    application.music_callbacks().pause = [&](bool by_script) { flags += by_script ? "P" : "p"; };
    application.music_callbacks().resume = [&](bool by_script) { flags += by_script ? "R" : "r"; };
    application.music_callbacks().stop = [&] { flags += "S"; };
    application.play_bg_music("music/theme.mp3", 3, 2.9f);
    EXPECT_EQ(path, "music/theme.mp3");
    EXPECT_EQ(repeat_count, 3);
    EXPECT_EQ(delay, 2) << "cut toward zero";
    // -2.9f becomes -2, so the delay is truncated toward zero rather than floored.
    application.play_bg_music("x", 1, -2.9f);
    EXPECT_EQ(delay, -2);
    application.pause_bg_music();
    application.resume_bg_music();
    application.stop_bg_music();
    // Uppercase P and R show that pause_bg_music and resume_bg_music pass by_script as true.
    EXPECT_EQ(flags, "PRS");
}

// Scenes added from JSON are kept in order, looked up by name and switched. Destroying a scene
// hides it from lookups but leaves it in the owned list. After an interrupt, no scene is added.
TEST(ARBaseApplicationTest, ScenesAddedByScriptsAreOwnedLookedUpAndActivated) {
    RecordingPort port;
    ae::test::CaseSceneFiles files;
    ARBaseApplication application;
    // With no scene, the current name reads "NONE".
    EXPECT_EQ(application.get_current_scene(), nullptr);
    EXPECT_EQ(application.get_current_scene_name(), "NONE");
    // The first scene added becomes current, and adding the second does not replace it.
    application.add_scene_from_json("a.json", "first", "common_config.json");
    application.add_scene_from_json("b.json", "second", "common_config.json");
    ASSERT_EQ(application.get_scenes().size(), 2u);
    EXPECT_EQ(application.get_current_scene_name(), "first");
    ae::ARScene* second = application.get_scene_by_name("second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get_scene_name(), "second");
    port.sent.clear();

    // Activation sends one INTERACTION_SWITCHES message with nine keys.
    application.active_scene_by_name("second");
    EXPECT_EQ(application.get_current_scene(), second);
    EXPECT_EQ(port.types(), std::vector<int>{ae::AR_MSG_INTERACTION_SWITCHES});
    EXPECT_EQ(port.sent[0].data.get_size(), 9);

    {
        ae::test::LogCapture log;
        // An unknown name is only logged: the current scene stays and no message is sent.
        application.switch_to_scene_with_name("missing");
        EXPECT_TRUE(log.contains("No Scene Name is missing"));
        EXPECT_EQ(application.get_current_scene(), second);
        EXPECT_EQ(port.sent.size(), 1u) << "nothing activated";
    }

    // After destroy, the name lookup gives null and the current name falls back to "NONE", but the
    // scene list still has two entries.
    application.destroy_scene_by_name("second");
    EXPECT_EQ(application.get_scene_by_name("second"), nullptr);
    EXPECT_EQ(application.get_current_scene_name(), "NONE");
    EXPECT_EQ(application.get_scenes().size(), 2u) << "the list keeps owning it until the application dies";

    // After interrupt, add_scene_from_json adds nothing. Either the model-load cancel flag is set
    // or there is no current scene.
    application.interrupt();
    application.add_scene_from_json("c.json", "third", "common_config.json");
    EXPECT_EQ(application.get_scenes().size(), 2u) << "no scenes are added after an interrupt";
    EXPECT_TRUE(ae::g_model_load_cancelled.load() || application.get_current_scene() == nullptr);
}

// With empty scene and music callbacks, lookups return null, and every call that would go through
// them must simply do nothing.
TEST(ARBaseApplicationTest, SceneCallbacksAreSkippedWhenEmptyAndLookupsGiveNull) {
    ae::test::CaseSceneFiles files;
    ARBaseApplication application;
    application.add_scene_from_json("a.json", "first", "");
    // Emptying the callbacks cuts the link between the JSON scene and the script scene, so lookups
    // below return null.
    application.scene_callbacks() = {};
    application.music_callbacks() = {};
    EXPECT_EQ(application.get_current_scene(), nullptr);
    EXPECT_EQ(application.get_scene_by_name("first"), nullptr);
    application.destroy_scene_by_name("first");
    EXPECT_EQ(application.get_current_scene_name(), "first") << "nothing maps it to a script scene: kept";
    application.active_scene_by_name("first");
    application.relocate_current_scene();
    application.switch_camera_by_name("cam", true);
    application.set_gl_cull_face(true);
    application.pause(true);
    application.on_case_loading_complete(true);
    // The scene the callbacks made is no longer deleted by them: hand it back.
    ae::ARScene* orphan = application.get_scenes()[0];
    application.remove_scene_by_name("first");
    delete orphan;
}

// Comma-separated eye, center and up texts are parsed and passed to set_scene_camera_view as a glm
// view matrix.
TEST(ARBaseApplicationTest, LookAtTextsBecomeAViewMatrix) {
    ARBaseApplication application;
    int calls = 0;
    // Starts at all zeros, so a later identity block proves the callback wrote it.
    glm::mat4 view(0.0f);
    bool animated = false;
    application.scene_callbacks().set_scene_camera_view = [&](const glm::mat4& v, bool a) {
        ++calls;
        view = v;
        animated = a;
    };
    // An empty center text makes the call a no-op.
    application.set_active_scene_camera_look_at("0,0,1", "", "0,1,0", true);
    EXPECT_EQ(calls, 0) << "an empty text gives no view";
    // Spaces inside the text are accepted. Eye (0,0,1) looking at the origin with up +y gives an
    // identity rotation and a z translation of -1.
    application.set_active_scene_camera_look_at("0, 0, 1", "0,0,0", "0,1,0", true);
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(animated);
    // glm is column-major, so view[column][row] is checked. The top three columns must match the
    // identity's.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) EXPECT_FLOAT_EQ(view[column][row], column == row ? 1.0f : 0.0f);
    }
    EXPECT_FLOAT_EQ(view[3][0], 0.0f);
    EXPECT_FLOAT_EQ(view[3][1], 0.0f);
    EXPECT_FLOAT_EQ(view[3][2], -1.0f);
    EXPECT_FLOAT_EQ(view[3][3], 1.0f);
    // set_camera_look_at reaches the same callback, here with animated false.
    application.set_camera_look_at("1,2,3", "1,2,0", "0,1,0", false);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(animated);
}

// The scene's default camera needs the world's component factories.
class SceneCameraTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse. The host exists before
    // HostInstall takes its address, and the application is destroyed first, before the files and
    // the host.
    ae::test::WorldTestHost host;
    ae::test::HostInstall install{&host};
    ae::test::CaseSceneFiles files;
    ae::test::RecordingPort port;
    ARBaseApplication application;

    // Needs a current scene with an active camera, because neither pointer is checked here.
    glm::mat4 view() {
        return application.get_current_scene()->get_active_camera()->get_property_mat44("view_matrix").to_glm();
    }
};

TEST_F(SceneCameraTest, CameraSwitchActivatesThenResetsTheView) {
    application.add_scene_from_json("a.json", "main", "");
    ASSERT_NE(application.get_current_scene()->get_active_camera(), nullptr);
    const glm::mat4 initial = view();
    // The eye sits 5 along z, so the view's z translation becomes -5.
    application.set_active_scene_camera_look_at("0,0,5", "0,0,0", "0,1,0", false);
    EXPECT_NEAR(view()[3][2], -5.0f, 1e-4f);
    std::string order;
    // The original callbacks are wrapped so their order is recorded while they still run.
    auto activate = application.scene_callbacks().activate_camera;
    application.scene_callbacks().activate_camera = [&](const std::string& name) {
        order += "activate ";
        activate(name);
    };
    auto reset = application.scene_callbacks().reset_camera_view;
    application.scene_callbacks().reset_camera_view = [&](bool animated) {
        order += "reset";
        reset(animated);
    };
    ae::test::LogCapture log;
    // A missing camera is only logged. The activate step still comes before the reset, and the
    // reset returns the view to its initial matrix.
    application.switch_camera_by_name("side", false);
    EXPECT_EQ(order, "activate reset");
    EXPECT_TRUE(log.contains("activite_camera_by_name error : can not find node name : side"));
    EXPECT_NEAR(view()[3][2], initial[3][2], 1e-3f) << "back to the camera's initial view";
}

TEST_F(SceneCameraTest, AForcedPauseEndsAnAnimatedResetAtItsTarget) {
    application.add_scene_from_json("a.json", "main", "");
    const glm::mat4 initial = view();
    application.set_active_scene_camera_look_at("0,0,5", "0,0,0", "0,1,0", false);
    application.start();
    // The animated reset starts from the current view, so right after the call the view is still
    // the look-at at z 5.
    application.reset_active_scene_camera_look_at(true);
    EXPECT_NEAR(view()[3][2], -5.0f, 1e-4f) << "the move has only begun";
    // A forced pause finishes the camera transition, which puts the view at the reset's target.
    application.pause(true);
    EXPECT_NEAR(view()[3][2], initial[3][2], 1e-3f);
}

TEST_F(SceneCameraTest, CallbacksWithoutWhatTheyNeedDoNothing) {
    // Both callbacks must accept null: the conversion gives null and the delete does nothing.
    EXPECT_EQ(application.scene_callbacks().to_ar_scene(nullptr), nullptr);
    application.scene_callbacks().delete_scene(nullptr);

    auto scene = std::make_unique<ae::ARScene>();
    // The test owns this scene through unique_ptr. The application only lists it under the name
    // "made".
    application.add_scene("made", scene.get());
    // The flag is cleared first, so the check below reflects only abort_scene_loading.
    ae::g_model_load_cancelled.store(false);
    application.scene_callbacks().abort_scene_loading();
    EXPECT_TRUE(ae::g_model_load_cancelled.load()) << "a scene made by a script has no loader";
    EXPECT_EQ(scene->get_loader(), nullptr);
    // The list is emptied before the unique_ptr deletes the scene at scope end, so the application
    // keeps no pointer to it.
    application.clear_scenes();
}

TEST(ARBaseApplicationTest, InputReachesTheCurrentScene) {
    ae::test::CaseSceneFiles files;
    ARBaseApplication application;
    ae::TouchEvent touch(1, 10.0f, 20.0f, 0.0f, 0.0f, 5, ae::TOUCH_PHASE_BEGIN, 1.0f);
    ae::GestureEvent gesture(0, 5, 1, -1, 0, false, 10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // With no current scene, the touch is dropped and counted nowhere.
    application.handle_touch_event(&touch);  // no scene: dropped
    application.add_scene_from_json("a.json", "main", "");
    application.handle_touch_event(&touch);
    application.handle_gesture_event(&gesture);
    application.handle_gesture_event(&gesture);
    ae::InputController* input = application.get_current_scene()->get_input_controller();
    // Only the one touch sent after the scene existed counts. Both gestures count.
    EXPECT_EQ(input->get_touch_count(), 1);
    EXPECT_EQ(input->get_gesture_count(), 2);
}

// Destroying any application ends every engine timer that exists at that moment. Timers made
// afterwards run normally.
TEST(ARBaseApplicationTest, DestroyingAnApplicationEndsEveryEngineTimer) {
    ae::test::ScriptFixture script;
    ae::set_script_host({[&script] { return script.vm.get(); }, nullptr});
    script.vm->do_string("function late() calls[#calls + 1] = 'late' end");
    // A second live application shows that the teardown also ends timers that were not scheduled
    // for the deleted one.
    ARBaseApplication other;
    int delayed = ae::LuaUtils::call_function_after_delay(5, "late");
    // The FAIL in this callback catches the timer if it ever fires.
    ae::Timer* timer = ae::TimerManager::get_instance()->add_timer(5, [](int, ae::MapData*) { FAIL(); });
    timer->start();
    int raw = timer->get_id();
    // Constructing and deleting an application in one step triggers the timer teardown.
    delete new ARBaseApplication();

    EXPECT_EQ(ae::TimerManager::get_instance()->get_timer(delayed), nullptr);
    EXPECT_EQ(ae::TimerManager::get_instance()->get_timer(raw), nullptr);
    // Sleeping 10 ms, past both 5 ms delays, means an update would run any timer that survived.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ae::TimerManager::get_instance()->update();
    EXPECT_EQ(script.calls(), "") << "delayed calls scheduled for another application end too";

    // A 1 ms delay followed by a 5 ms sleep lets this later timer fire on the next update.
    int later = ae::LuaUtils::call_function_after_delay(1, "late");
    EXPECT_NE(ae::TimerManager::get_instance()->get_timer(later), nullptr) << "timers scheduled after it live on";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ae::TimerManager::get_instance()->update();
    EXPECT_EQ(script.calls(), "late");
    ae::set_script_host({});
}

}  // namespace

namespace {

// Collects the progress values of SCENE_LOAD_PROGRESS messages in send order, with -1 where the
// key is missing.
std::vector<int> progress_of(const RecordingPort& port) {
    std::vector<int> percents;
    for (const auto& message : port.sent) {
        if (message.type == ae::AR_MSG_SCENE_LOAD_PROGRESS) percents.push_back(message.data.get_int_or("progress", -1));
    }
    return percents;
}

}  // namespace

TEST(ARBaseApplicationTest, OnlyTheFirstSceneReportsItsLoadingProgress) {
    RecordingPort port;
    ae::test::CaseSceneFiles files;
    ARBaseApplication application;
    application.add_scene_from_json("a.json", "first", "common_config.json");
    // The first scene reports a fixed progress sequence that ends at 100.
    EXPECT_EQ(progress_of(port), (std::vector<int>{5, 6, 9, 13, 15, 20, 99, 100}));
    ae::ARScene* first = application.get_scene_by_name("first");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->get_loader(), nullptr) << "the scene keeps its loader";
    // The full path is the files folder joined with the scene's file name.
    EXPECT_EQ(first->get_full_path(), files.folder.path() + "/a.json");

    port.sent.clear();
    application.add_scene_from_json("b.json", "second", "common_config.json");
    // Progress is sent only while the application holds no scene. The second scene still gets its
    // own loader.
    EXPECT_TRUE(progress_of(port).empty()) << "the application already holds a scene";
    ASSERT_NE(application.get_scene_by_name("second"), nullptr);
    EXPECT_NE(application.get_scene_by_name("second")->get_loader(), first->get_loader());
}

// Broken JSON, a missing file, an empty name, a parent-relative name and "{}" used as a file name
// each add no scene and log why.
TEST(ARBaseApplicationTest, SceneFilesThatDoNotLoadAddNoScene) {
    struct Case {
        const char* file;
        const char* text;  // null: not written
    };
    for (const Case& c : {Case{"broken.json", "{\"nodeList\": ["}, Case{"missing.json", nullptr}, Case{"", nullptr},
                          Case{"../a.json", nullptr}, Case{"{}", nullptr}}) {
        SCOPED_TRACE(c.file);
        ae::test::CaseSceneFiles files;
        // Only the broken-JSON case writes a file. The others point at names that were never
        // written.
        if (c.text) files.folder.write_file(c.file, c.text);
        ARBaseApplication application;
        ae::test::LogCapture log;
        application.add_scene_from_json(c.file, "main", "common_config.json");
        EXPECT_EQ(application.get_scene_by_name("main"), nullptr);
        EXPECT_EQ(application.scene_count(), 0);
        EXPECT_TRUE(application.get_scenes().empty());
        // The log names both the scene and the file that failed to load.
        EXPECT_TRUE(log.contains(std::string("scene main was not added: its file ") + c.file + " did not load"));
    }
}
