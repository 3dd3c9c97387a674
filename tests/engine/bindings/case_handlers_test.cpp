// Cases loaded the way the platform loads them, whose entry scripts register their application
// through the controller binding: their handlers hear of the load, of platform messages, input and
// the algorithm data of frames, each once, and nothing of a case reaches the case loaded after it.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/data/algo_data_cache.h"
#include "engine/base/data/algo_handle_fixture.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_utils.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "support/lua_eval.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Every case runs the same script under its own name, so both VMs keep the same handle and
// function numbers for the same roles: a number of one case called in the other would show as a
// note of the wrong case. The handlers note what reached them as a call request (1401).
const char* const k_case_script = R"(
app = ae.ARApplicationController:shared_instance():add_application_with_name(name)
function note(text) app:call(name .. ":" .. text) end
app:add_scene_from_json("scene.json", "main")
local h = app:get_lua_handler()
function on_loaded() note("loaded") end
function on_found() note("found") end
app:set_on_loading_finish_handler(h:register_handle("on_loaded"))
app:set_on_tracking_found_handler(h:register_handle("on_found"))
app:set_script_loading_finish_handler(function() note("script loaded") end)
app:set_algo_data_handler(function(t) note("algo " .. t.type) end)
app:set_touch_handler(function(e) note("touch " .. e.x) end)
app:set_gesture_handler(function(e) note("gesture") end)
)";

class CaseHandlers : public RenderContextTest {
protected:
    void SetUp() override {
        RenderContextTest::SetUp();
        ArBridge::get_instance()->set_send_message_observer(
            [this](int type, int, const MapData& data, int) { sent.push_back({type, data}); });
        AlgoDataCache::get_instance()->add_algo_types({5}, 1);
    }
    void TearDown() override {
        ARApplicationController::destroy_instance();
        AlgoDataCache::destroy_instance();
        ArBridge::get_instance()->set_send_message_observer({});
        ResourceManager::get_instance()->set_base_path("");
        RenderContextTest::TearDown();
    }

    // Writes the case `name` and loads it.
    void load(const std::string& name) {
        dir.write_file(name + "/default.lua", "local name = '" + name + "'\n" + k_case_script);
        dir.write_file(name + "/scene.json", R"({"nodeList": []})");
        ar_application_load_case(dir.path() + "/" + name, nullptr, 64, 64, &destroyed);
    }

    // What the handlers noted since the last call, in order.
    std::vector<std::string> notes() {
        std::vector<std::string> found;
        for (const auto& message : sent) {
            if (message.first == AR_MSG_PLACE_CALL) found.push_back(message.second.get_string("number"));
        }
        sent.clear();
        return found;
    }

    // Loading results (message 8) since the last call, as their "succeeded" values.
    std::vector<int> loading_results() const {
        std::vector<int> found;
        for (const auto& message : sent) {
            if (message.first == AR_MSG_CASE_LOADED) found.push_back(message.second.get_int_or("succeeded", -1));
        }
        return found;
    }

    // One of each: tracking found, a touch, a gesture and a frame with algorithm data.
    void deliver_everything() {
        ArBridge::get_instance()->dispatch_message(AR_MSG_TRACKING_FOUND, 0, MapData(), -1);
        TouchEvent touch(1, 3.0f, 4.0f, 0.0f, 0.0f, 5, TOUCH_PHASE_BEGIN, 1.0f);
        ar_application_on_touch(&touch);
        GestureEvent pinch(GESTURE_TWO_FINGER_PINCH, 1, 0, 1, -1, false, 0, 0, 0, 0, 10, 20, 0, 0, 0.7f);
        ar_application_on_gesture(&pinch);
        BuiltHandle record(5, ++frame_time);
        ASSERT_TRUE(AlgoDataCache::get_instance()->set_algo_handle(&record.handle));
        on_gl([] { AlgoDataCache::deliver_to_instance(); });
    }

    // Runs the timers once after the delays of the scripts' delayed calls are over.
    static void run_timers_later() {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        TimerManager::get_instance()->update();
    }

    // A delayed call by function in the current case VM that would note `text`.
    void schedule_in_case_vm(const std::string& text) {
        ASSERT_TRUE(case_vm()->do_string(
            "ae.LuaUtils:call_function_after_delay_by_func(20, function() note('" + text + "') end)"));
    }

    // A delayed call of function number 1 of the case VM, its loading-finish function. In the
    // case loaded next the same number names that case's own, so a call that outlived its case
    // would show as a second "script loaded" note of the next case.
    static void schedule_stale_call() { LuaUtils::call_function_after_delay_by_func(20, 1, nullptr); }

    static ARScriptVM* case_vm() { return ARApplicationController::get_instance()->get_case_vm(); }

    // The case VM's global `name` in its text form.
    static std::string case_global(const char* name) {
        return lua_eval(case_vm()->get_lua_executor()->get_state(), name);
    }

    std::vector<std::pair<int, MapData>> sent;
    TempDir dir;
    bool destroyed = false;
    int64_t frame_time = 0;
};

using Notes = std::vector<std::string>;

TEST_F(CaseHandlers, HandlersOfTheLoadedCaseFireOnceAndNothingOutlivesItsCase) {
    load("first");
    EXPECT_EQ(loading_results(), std::vector<int>{1});
    EXPECT_EQ(notes(), (Notes{"first:loaded", "first:script loaded"}));
    deliver_everything();
    EXPECT_EQ(notes(), (Notes{"first:found", "first:touch 3", "first:gesture", "first:algo 5"}));
    schedule_in_case_vm("late");
    run_timers_later();
    EXPECT_EQ(notes(), Notes{"first:late"});

    // The next case, once after an unload (as the platform normally does) and once loaded over the
    // running case, whose application then outlives its VM for a while.
    struct Switch {
        const char* next;
        bool unload_first;
    };
    for (const Switch& change : {Switch{"second", true}, Switch{"third", false}}) {
        SCOPED_TRACE(change.next);
        const std::string name = change.next;
        schedule_stale_call();
        if (change.unload_first) {
            ar_application_unload_case();
            ar_application_run_controller_command("unload_current_asset");
        }
        load(name);
        EXPECT_EQ(loading_results(), std::vector<int>{1});
        EXPECT_EQ(notes(), (Notes{name + ":loaded", name + ":script loaded"}));
        run_timers_later();
        deliver_everything();
        EXPECT_EQ(notes(), (Notes{name + ":found", name + ":touch 3", name + ":gesture", name + ":algo 5"}));
    }
}

}  // namespace
}  // namespace ae::test

namespace ae::test {
namespace {

// A second registration under a name destroys the application it displaces, so its handlers stop;
// a script's hold on it reads as a null self from then on.
TEST_F(CaseHandlers, AnApplicationRegisteredAgainUnderItsNameIsReplaced) {
    dir.write_file("twice/default.lua", R"(
calls = ""
local controller = ae.ARApplicationController:shared_instance()
for _, which in ipairs({"first", "second"}) do
    local app = controller:add_application_with_name("twice")
    _G["on_found_" .. which] = function() calls = calls .. which .. " found;" end
    app:set_on_tracking_found_handler(app:get_lua_handler():register_handle("on_found_" .. which))
    app:set_touch_handler(function() calls = calls .. which .. " touch;" end)
    _G[which] = app
end
)");
    ar_application_load_case(dir.path() + "/twice", nullptr, 64, 64, &destroyed);
    EXPECT_EQ(loading_results(), std::vector<int>{1});
    ArBridge::get_instance()->dispatch_message(AR_MSG_TRACKING_FOUND, 0, MapData(), -1);
    TouchEvent touch(1, 3.0f, 4.0f, 0.0f, 0.0f, 5, TOUCH_PHASE_BEGIN, 1.0f);
    ar_application_on_touch(&touch);
    EXPECT_EQ(case_global("calls"), "second found;second touch;");
    LogCapture log;
    ASSERT_TRUE(case_vm()->do_string("first:get_engine_version()"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'get_engine_version''"));
}

TEST_F(CaseHandlers, DelayedCallsPauseAndResumeWithTheApplication) {
    destroyed = true;  // the platform starts the main application, and with it the 3D engine, first
    load("first");
    notes();
    schedule_in_case_vm("late");
    on_gl([] { ASSERT_TRUE(case_vm()->do_string("app:pause()")); });
    run_timers_later();
    EXPECT_EQ(notes(), Notes{});
    on_gl([] { ASSERT_TRUE(case_vm()->do_string("app:resume()")); });
    run_timers_later();
    EXPECT_EQ(notes(), Notes{"first:late"});
}

TEST_F(CaseHandlers, BackFaceCullingIsTheFlagOfTheEngine) {
    destroyed = true;  // the platform starts the main application, and with it the 3D engine, first
    load("first");
    AREngine* engine = ARApplicationController::get_instance()->get_engine();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(case_vm()->do_string("app:set_gl_cull_face(true) culled = app:get_property_bool('backface_culling')"));
    EXPECT_EQ(case_global("culled"), "true");
    EXPECT_TRUE(engine->get_cull_face());
    ASSERT_TRUE(case_vm()->do_string("app:set_property_bool('backface_culling', false)"));
    EXPECT_FALSE(engine->get_cull_face());

    // A reset of the application resets the engine as between two cases, culling included. Scripts
    // run on the render thread outside of loads.
    on_gl([] { ASSERT_TRUE(case_vm()->do_string("app:set_gl_cull_face(true) app:reset()")); });
    EXPECT_FALSE(engine->get_cull_face());
}

}  // namespace
}  // namespace ae::test
