/*
 * Tests ARApplicationController and the ar_application_* facade functions, mostly through the
 * messages the controller sends over ArBridge. The fixture's send-message observer records each
 * message's type, data and sending thread, along with the controller's interrupt flag at that
 * moment. TearDown destroys the controller and filter manager singletons, so each test starts with
 * a case id counter of 0. Cases and templates are folders in a temporary directory, each with
 * default.lua as its entry script. A case load sends 8 then 50, a template load sends 13, and the
 * unloads send 9 and 14. The tests cover the counter, application slots, interrupt gating of
 * frames and messages, engine creation and teardown, engine filter switches, and races with the
 * render thread.
 */
#include "engine/base/application/ar_application_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/ar_preference_interface.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/image-proc/filter_mgr/engine_filter.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/window.h"
#include "support/lua_eval.h"
#include "support/gl_test_support.h"
#include "support/recording_engine_stage.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// Exported by the address sanitizer's runtime (the compiler ships no header declaring it): the bytes
// of all live heap blocks.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using ae::ARApplicationController;

// One message the controller sent, as the observer saw it.
struct Sent {
    int type;
    ae::MapData data;
    std::thread::id thread;
    bool interrupted;  // the controller's flag when the message left
};

class ControllerTest : public ae::test::RenderContextTest {
protected:
    void SetUp() override {
        RenderContextTest::SetUp();
        ae::ArBridge::get_instance()->set_send_message_observer(
            [this](int type, int, const ae::MapData& data, int) {
                ARApplicationController* live = ARApplicationController::peek_instance();
                sent.push_back({type, data, std::this_thread::get_id(), live && live->is_interrupted()});
            });
    }
    void TearDown() override {
        // The controller goes first, then the filter manager; the observer is removed so no later
        // message writes into a destroyed fixture.
        ARApplicationController::destroy_instance();
        ae::FilterManager::release_instance();
        ae::ArBridge::get_instance()->set_send_message_observer({});
        ae::ResourceManager::get_instance()->set_base_path("");
        RenderContextTest::TearDown();
    }

    std::vector<int> types() const {
        std::vector<int> result;
        for (const Sent& message : sent) result.push_back(message.type);
        return result;
    }
    // -100 marks a key the message lacks.
    int int_of(size_t index, const std::string& key) const { return sent.at(index).data.get_int_or(key, -100); }

    std::vector<Sent> sent;
    ae::test::TempDir dir;
};

ARApplicationController* controller() { return ARApplicationController::shared_instance(); }

TEST_F(ControllerTest, FailedCaseLoadsReportFailureThenFilterNamesAndKeepTheInterrupt) {
    struct Case {
        const char* name;
        const char* script;  // null: no default.lua at all
    };
    const Case cases[] = {
        {"syntax error", "this is not lua ("},
        {"runtime error", "error('boom')"},
        {"missing entry script", nullptr},
        {"no application registered", "x = 1"},
    };
    // Ids start at 1 because TearDown destroyed the previous controller and every load advances
    // the counter by one.
    int expected_case_id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.path() + "/" + c.name;
        // A case with no script is never written, so the load finds neither the folder nor
        // default.lua.
        if (c.script) dir.write_file(std::string(c.name) + "/default.lua", c.script);
        sent.clear();
        bool destroyed = false;
        ae::ar_application_load_case(folder, nullptr, 64, 64, &destroyed);
        ++expected_case_id;
        // Even a failed load sends 8 with succeeded 0, and then 50 with a filter name list.
        ASSERT_EQ(types(), (std::vector<int>{8, 50}));
        EXPECT_EQ(int_of(0, "case_id"), expected_case_id);
        EXPECT_EQ(int_of(0, "succeeded"), 0);
        EXPECT_EQ(int_of(0, "show_immediately"), 0);
        ASSERT_NE(sent[1].data.get_array_data("filter_name_list"), nullptr);
        // A failure leaves the interrupt set, keeps the case VM and the new id, and leaves no
        // current application.
        EXPECT_TRUE(controller()->is_interrupted());
        EXPECT_EQ(controller()->get_application_context().case_id, expected_case_id);
        EXPECT_NE(controller()->get_case_vm(), nullptr);
        EXPECT_EQ(controller()->get_current_ar_application(), nullptr);
    }
}

TEST_F(ControllerTest, UpdateRunsTheEngineFrameOnlyForARunningApplicationWhileNotInterrupted) {
    int frames = 0;
    // Counts engine frames, so each update that reaches the engine adds one.
    controller()->engine_callbacks().frame = [&frames] { ++frames; };
    controller()->update();
    EXPECT_EQ(frames, 0) << "no application";
    ae::ARApplication* application = controller()->add_application_with_name("app");
    controller()->update();
    EXPECT_EQ(frames, 0) << "stopped";
    application->start();
    controller()->update();
    EXPECT_EQ(frames, 1);
    application->pause();
    controller()->update();
    EXPECT_EQ(frames, 1) << "paused";
    application->resume();
    // Warnings are switched on so the capture sees the refusal line logged by each interrupted
    // update.
    g_log_level_switch[LEVEL_WARN] = 1;
    ae::test::LogCapture log;
    // Interrupting the controller also interrupts its application.
    controller()->interrupt();
    EXPECT_TRUE(application->is_interrupted());
    controller()->update();
    controller()->update();
    EXPECT_EQ(frames, 1);
    // Each of the two interrupted updates logs the line once.
    EXPECT_EQ(log.matching("ARApplicationController::update() called without any 3d model rendering job").size(), 2u);
}

TEST_F(ControllerTest, BridgeDropsPlatformMessagesWhileInterrupted) {
    int delivered = 0;
    ae::ArBridge* bridge = ae::ArBridge::get_instance();
    const int handle = bridge->register_msg_handler(4242, [&delivered](int, int, const ae::MapData&) { ++delivered; });
    bridge->dispatch_message(4242, 1, ae::MapData(), 0);
    EXPECT_EQ(delivered, 1);
    controller()->interrupt();
    // While the controller is interrupted, the bridge drops the message instead of delivering it.
    bridge->dispatch_message(4242, 2, ae::MapData(), 0);
    EXPECT_EQ(delivered, 1);
    ARApplicationController::destroy_instance();
    bridge->dispatch_message(4242, 3, ae::MapData(), 0);
    EXPECT_EQ(delivered, 2) << "no controller is not interrupted";
    // The bridge outlives the test, so its handler is removed.
    bridge->remove_msg_handler(handle);
}

TEST_F(ControllerTest, UnloadsAdvanceTheCounterAndReportIt) {
    bool destroyed = false;
    // The folder does not exist, so this load fails with case id 1.
    ae::ar_application_load_case(dir.path() + "/none", nullptr, 64, 64, &destroyed);
    sent.clear();
    // Unloading the case clears its VM but sends no message; the controller command that follows
    // sends 9 with the next id, 2.
    ae::ar_application_unload_case();
    EXPECT_EQ(controller()->get_case_vm(), nullptr);
    ae::ar_application_run_controller_command("unload_current_asset");
    ASSERT_EQ(types(), (std::vector<int>{9}));
    EXPECT_EQ(int_of(0, "case_id"), 2);
    EXPECT_EQ(controller()->get_application_context().case_id, 1) << "keeps the loaded case's id";

    sent.clear();
    // A failed template load sends only 13, here with id 3.
    ae::ar_application_load_templete(dir.path() + "/none", nullptr, 64, 64, &destroyed);
    ASSERT_EQ(types(), (std::vector<int>{13})) << "no filter list after a template";
    EXPECT_EQ(int_of(0, "case_id"), 3);
    EXPECT_EQ(int_of(0, "succeeded"), 0);
    sent.clear();
    ae::ar_application_unload_templete();
    // Unloading the template sends 14 and advances the counter again, to 4.
    ASSERT_EQ(types(), (std::vector<int>{14}));
    EXPECT_EQ(int_of(0, "case_id"), 4);
    EXPECT_EQ(controller()->get_templete_vm(), nullptr);
    controller()->run_lua_string("x = 1");  // no template VM: nothing happens
}

TEST_F(ControllerTest, CaseIdWrapsAfter9999) {
    // 9999 unloads raise the counter from 0 to 9999 without wrapping.
    for (int i = 0; i < 9999; ++i) controller()->unload_current_asset();
    EXPECT_EQ(controller()->get_case_id_counter(), 9999);
    sent.clear();
    controller()->load_assets_with_path(dir.path() + "/none");
    // The next load wraps the counter to 0 instead of reporting 10000.
    EXPECT_EQ(int_of(0, "case_id"), 0);
}

TEST_F(ControllerTest, PathsOfALoad) {
    ae::test::LogCapture log;
    controller()->load_assets_with_path(dir.path() + "/case/");
    // A path given with its trailing slash is stored as given, both as the resource base path and
    // in the application context.
    EXPECT_EQ(ae::ResourceManager::get_instance()->get_base_path(), dir.path() + "/case/");
    EXPECT_EQ(controller()->get_application_context().resource_path, dir.path() + "/case/");
    controller()->load_assets_with_path("");
    // An empty path clears the base path.
    EXPECT_EQ(ae::ResourceManager::get_instance()->get_base_path(), "");
    controller()->load_templete_with_path(dir.path() + "/t");
    // The template path gets a trailing slash appended.
    EXPECT_EQ(ae::ResourceManager::get_instance()->get_template_path(), dir.path() + "/t/");
}

TEST_F(ControllerTest, ApplicationsBySlotAndName) {
    controller()->load_assets_with_path(dir.path() + "/none");
    ae::ARApplication* first = controller()->add_application_with_name("app");
    // A second application with the same name is a new object and replaces the first as current.
    ae::ARApplication* second = controller()->add_application_with_name("app");
    EXPECT_EQ(controller()->get_current_ar_application(), second);
    EXPECT_NE(first, second);
    // An application added after a case load is bound to the case VM's script handler.
    EXPECT_EQ(second->get_lua_handler(), controller()->get_case_vm()->get_lua_handler());

    controller()->load_templete_with_path(dir.path() + "/none");
    // The name "templete" puts the application in the template slot, makes it current, and binds
    // it to the template VM.
    ae::ARApplication* templete = controller()->add_application_with_name("templete");
    EXPECT_EQ(controller()->get_templete_ar_application(), templete);
    EXPECT_EQ(controller()->get_current_ar_application(), templete);
    EXPECT_EQ(templete->get_lua_handler(), controller()->get_templete_vm()->get_lua_handler());

    // A case load after the template binds new applications to the case VM again.
    controller()->load_assets_with_path(dir.path() + "/none");
    EXPECT_EQ(second->get_lua_handler(), nullptr) << "the replaced case VM is no longer reachable";
    ae::ARApplication* third = controller()->add_application_with_name("third");
    EXPECT_EQ(third->get_lua_handler(), controller()->get_case_vm()->get_lua_handler());
    // The case load left the template slot untouched.
    EXPECT_EQ(controller()->get_templete_ar_application(), templete);

    // Unloading while the template application is current clears both slots.
    controller()->add_application_with_name("templete");
    controller()->unload_current_asset();
    EXPECT_EQ(controller()->get_current_ar_application(), nullptr);
}

// An application a script renamed is still the one an unload removes; the application now
// carrying its new name stays.
TEST_F(ControllerTest, UnloadRemovesTheCurrentApplicationWhateverItIsNowCalled) {
    controller()->load_templete_with_path(dir.path() + "/none");
    ae::ARApplication* templete = controller()->add_application_with_name("templete");
    controller()->load_assets_with_path(dir.path() + "/none");
    ae::ARApplication* renamed = controller()->add_application_with_name("case");
    // Renaming through a property changes get_name, so the slot, not the name, decides what the
    // unload removes.
    renamed->set_property_string("name", "templete");
    ASSERT_EQ(renamed->get_name(), "templete");

    controller()->unload_current_asset();
    EXPECT_EQ(controller()->get_current_ar_application(), nullptr);
    // After the unload, the template application is still in its slot under the name it kept.
    ASSERT_EQ(controller()->get_templete_ar_application(), templete);
    EXPECT_EQ(templete->get_name(), "templete");
    controller()->unload_templete_asset();
    // The template unload then empties its slot.
    EXPECT_EQ(controller()->get_templete_ar_application(), nullptr);
}

TEST_F(ControllerTest, StartMakesTheEngineAndDestroyTearsItDownBeforeMessage7) {
    ae::ARApplicationContext context;
    context.preview_width = 96;
    context.preview_height = 64;
    context.platform_name = "android";
    context.resource_path = dir.path() + "/res";
    // Creating the app sends 6 and makes both engines, passing the preview width to NyxaEngine.
    EXPECT_TRUE(ae::ar_application_create_app(nullptr, context));
    ASSERT_EQ(types(), (std::vector<int>{6}));
    ASSERT_NE(ae::get_ar_engine(), nullptr);
    ae::NyxaEngine* root = ae::NyxaEngine::get_instance();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get_width(), 96);
    // The resource path gets a trailing slash, and the platform name is passed to the resource
    // manager.
    EXPECT_EQ(ae::ResourceManager::get_instance()->get_base_path(), dir.path() + "/res/");
    EXPECT_EQ(ae::ResourceManager::get_instance()->get_platform(), "android");

    bool engine_gone_at_7 = false;
    // Replacing the observer stops sent from recording for the rest of this test.
    ae::ArBridge::get_instance()->set_send_message_observer([&](int type, int, const ae::MapData&, int) {
        // When message 7 is sent, both the NyxaEngine instance and the AR engine must already be
        // gone.
        if (type == 7) engine_gone_at_7 = ae::NyxaEngine::get_instance() == nullptr && !ae::get_ar_engine();
    });
    ae::ar_application_interrupt();
    ae::ar_application_destroy_app();
    EXPECT_TRUE(engine_gone_at_7);

    // A load after destruction starts a new main application first.
    bool destroyed = true;
    ae::ar_application_load_case(dir.path() + "/none", nullptr, 64, 64, &destroyed);
    // Once a new main application exists, the load writes false into the flag it is given.
    EXPECT_FALSE(destroyed);
    EXPECT_NE(ae::get_ar_engine(), nullptr);
}

TEST_F(ControllerTest, ResetKeepsTheEngineContextAndRestartsTheFrameClock) {
    ae::ar_application_create_app(nullptr, ae::ARApplicationContext());
    ae::AREngine* engine = ae::get_ar_engine();
    ASSERT_NE(engine, nullptr);
    ae::AREngineContext* context = engine->get_context();
    engine->set_cull_face(true);
    // Three resets in a row keep the same context object and turn cull facing back off.
    for (int i = 0; i < 3; ++i) controller()->engine_callbacks().reset();
    EXPECT_EQ(engine->get_context(), context);
    EXPECT_FALSE(engine->get_cull_face());
    controller()->engine_callbacks().flush();
    // flush reaches NyxaEngine and raises its flush count.
    EXPECT_GE(ae::NyxaEngine::get_instance()->get_flush_count(), 1);
    // A frame runs on the render thread; with no current scene it only ticks the window.
    ae::ARApplication* application = controller()->add_application_with_name("app");
    application->start();
    controller()->load_assets_with_path(dir.path() + "/none");  // leaves the interrupt set
    on_gl([] { ae::ar_application_update(); });
    EXPECT_TRUE(engine->get_context()->window->get_frame_times().empty());
}

TEST_F(ControllerTest, EngineFilterSwitches) {
    // Without the engine stage in the pipeline nothing is set, and nothing fails.
    ae::ar_application_set_engine_filter_enabled(1);
    ae::ar_application_set_engine_blend_state(0);

    ae::test::RecordingEngineStage* stage = ae::test::RecordingEngineStage::install();
    ae::ar_application_set_engine_filter_enabled(0);
    ae::ar_application_set_engine_filter_enabled(1);
    ae::ar_application_set_engine_blend_state(1);
    ae::ar_application_set_engine_blend_state(3);
    ae::ar_application_set_engine_blend_state(4);
    // Traced from the calls: enabled 0 writes is_only_render_material 0 and is_enable 0, enabled 1
    // writes only is_enable 1, blend states 1 and 3 write one flag each, and 4 writes nothing.
    EXPECT_EQ(stage->take(), (std::vector<std::string>{"is_only_render_material 0", "is_enable 0", "is_enable 1",
                                                       "is_enable_blend_engine 1", "is_disable_blend_camera 1"}));
    // The name list lists the filters that feed something.
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    const std::string lut = manager->create_filter("Tex2DFilter", "lut", true);
    // Connecting globalEngineFilter into the lut filter makes it feed something; the lut filter
    // feeds nothing and stays off the list.
    ASSERT_TRUE(manager->connect_filters_by_id(manager->get_filter_id_by_name("globalEngineFilter", true), lut));
    bool destroyed = false;
    sent.clear();
    ae::ar_application_load_case(dir.path() + "/none", nullptr, 320, 240, &destroyed);
    // The load's width and height reach the stage as the framebuffer size; since the load fails,
    // it writes no enable.
    EXPECT_EQ(stage->take(), (std::vector<std::string>{"framebuffer_size 320 240"})) << "no enable after a failure";
    ASSERT_EQ(types(), (std::vector<int>{8, 50}));
    ae::ArrayData* names = sent[1].data.get_array_data("filter_name_list");
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->get_size(), 1);
    // Only globalEngineFilter is listed.
    EXPECT_EQ(names->get_string(0), "globalEngineFilter");
    ae::ar_application_unload_case();
    // Unloading the case writes the same pair as disabling the filter.
    EXPECT_EQ(stage->take(), (std::vector<std::string>{"is_only_render_material 0", "is_enable 0"}));
}

TEST_F(ControllerTest, RuntimeWritesReachTheRealEngineStage) {
    ae::EffectFilterRegisterHelper::get_instance();
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    // The stage is created by its type name, and the test reaches it through the manager by id.
    const std::string id = manager->create_filter("EngineFilter", "globalEngineFilter", true);
    auto* stage = dynamic_cast<ae::EngineFilter*>(manager->get_filter_by_id(id));
    ASSERT_NE(stage, nullptr);
    EXPECT_FALSE(stage->is_enable());
    ae::ar_application_set_engine_framebuffer_size(360, 640);
    ae::ar_application_set_engine_filter_enabled(1);
    ae::ar_application_set_engine_blend_state(0);
    int blend = -1;
    // The blend property is read inside on_gl, on the render thread.
    on_gl([&] { stage->get_property_helper()->get_property("is_enable_blend_engine", blend); });
    EXPECT_EQ(stage->get_engine_width(), 360);
    EXPECT_EQ(stage->get_engine_height(), 640);
    EXPECT_TRUE(stage->is_enable());
    EXPECT_EQ(blend, 0);
    ae::ar_application_set_engine_filter_enabled(0);
    // Disabling reaches the same stage object.
    EXPECT_FALSE(stage->is_enable());
    ae::EffectFilterRegisterHelper::destroy_instance();
}

class Preference : public ae::ARPreferenceInterface {
public:
    void set_value(int, const std::string&, const std::string&) override {}
    std::string get_value(int, const std::string&) override { return {}; }
};

TEST_F(ControllerTest, FacadeWithoutApplication) {
    // Without an application, app commands report false, and the script handler number is -1.
    EXPECT_FALSE(ae::ar_application_run_app_command("pause", true));
    EXPECT_TRUE(ae::ar_application_has_no_application());
    EXPECT_EQ(ae::ar_application_get_lua_handler(), -1);
    auto* first = new Preference();
    ae::ar_application_set_preference(first);
    ae::ar_application_set_preference(new Preference());  // released, the first stays
    EXPECT_EQ(controller()->get_preference(), first);
    controller()->add_application_with_name("app");
    EXPECT_TRUE(ae::ar_application_run_app_command("pause", true));
    // Once an application exists, any command reports true, even an unknown one.
    EXPECT_TRUE(ae::ar_application_run_app_command("no such command", true));
    ae::ResourceManager::get_instance()->set_base_path("/cases/a");
    EXPECT_EQ(ae::ar_application_join_resource_path("x.png"), "/cases/a/x.png");
    // get_resource_path keeps only the file name of its argument, even with a backslash separator,
    // and joins it to the base path.
    EXPECT_EQ(ae::ar_application_get_resource_path("dir\\y.png"), "/cases/a/y.png");
}

TEST_F(ControllerTest, RepeatedLoadAndUnloadCyclesReleaseEverything) {
    dir.write_file("case/default.lua", "local t = {} for i = 1, 100 do t[i] = i end");
    bool destroyed = true;
    for (int i = 0; i < 200; ++i) {
        ae::ar_application_load_case(dir.path() + "/case", nullptr, 64, 64, &destroyed);
        ae::ar_application_unload_case();
        ae::ar_application_run_controller_command("unload_current_asset");
    }
    EXPECT_EQ(controller()->get_case_vm(), nullptr);
    // Each cycle advances the counter twice, once for the load and once for the unload command:
    // 200 * 2 = 400.
    EXPECT_EQ(controller()->get_case_id_counter(), 400);
}

// A case whose entry script registers its application the way real cases do, through the
// controller's script binding.
const std::string k_registering_script =
    "app = ae.ARApplicationController:shared_instance():add_application_with_name('fixture')\n";

TEST_F(ControllerTest, AGoodCaseCompletesOnTheRenderThreadWithFramesHeldBackUntilThen) {
    dir.write_file("case/default.lua", k_registering_script);
    std::thread::id render_thread;
    // Records the render thread's id so it can be compared with the thread that sends the load's
    // messages.
    on_gl([&render_thread] { render_thread = std::this_thread::get_id(); });
    int frames = 0;
    bool interrupted_at_flush = false;
    controller()->engine_callbacks().frame = [&frames] { ++frames; };
    // The completion step runs one engine frame without drawing before the application hears of
    // the load; a frame of the render loop in that window must not reach the new case yet.
    controller()->engine_callbacks().flush = [&interrupted_at_flush] {
        interrupted_at_flush = controller()->is_interrupted();
        controller()->get_current_ar_application()->start();
        controller()->update();
    };
    g_log_level_switch[LEVEL_WARN] = 1;
    ae::test::LogCapture log;
    bool destroyed = false;
    // default.lua registers "fixture" through the script binding, so this load succeeds.
    ae::ar_application_load_case(dir.path() + "/case", nullptr, 64, 64, &destroyed);

    ASSERT_EQ(types(), (std::vector<int>{8, 50}));
    EXPECT_EQ(int_of(0, "case_id"), 1);
    EXPECT_EQ(int_of(0, "succeeded"), 1);
    EXPECT_EQ(int_of(0, "show_immediately"), 0) << "no scene";
    EXPECT_EQ(int_of(0, "imu_relay_ctrl_when_track_lost"), 0);
    // The completion step, and with it message 8, runs on the render thread.
    EXPECT_EQ(sent[0].thread, render_thread);
    EXPECT_TRUE(sent[0].interrupted) << "the flag clears only after the application heard of the load";
    EXPECT_NE(sent[1].data.get_array_data("filter_name_list"), nullptr);
    EXPECT_TRUE(interrupted_at_flush);
    // The update inside flush was refused because the interrupt was still set: no frame ran, and
    // one refusal line was logged.
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(log.matching("called without any 3d model rendering job").size(), 1u);
    EXPECT_TRUE(log.contains("LMVEngine on_case_loading_complete : "));

    // After the load returns, the flag is cleared.
    EXPECT_FALSE(controller()->is_interrupted());
    ae::ARApplication* application = controller()->get_current_ar_application();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->get_name(), "fixture");
    EXPECT_EQ(application->get_run_state(), ae::APP_STATE_RUNNING);
    EXPECT_EQ(application->get_lua_handler(), controller()->get_case_vm()->get_lua_handler());
    on_gl([] { ae::ar_application_update(); });
    // The next render-thread update reaches the engine frame.
    EXPECT_EQ(frames, 1);
}

TEST_F(ControllerTest, FramesOfTheRunningCaseStopWhileTheNextOneLoads) {
    dir.write_file("a/default.lua", k_registering_script);
    // While this script runs, the application of case a is still current and running.
    dir.write_file("b/default.lua",
                   "local c = ae.ARApplicationController:shared_instance()\n"
                   "c:send_message_to_native({})\n"
                   "c:add_application_with_name('b')\n");
    bool destroyed = false;
    ae::ar_application_load_case(dir.path() + "/a", nullptr, 64, 64, &destroyed);
    // Case a's application is running before the render loop starts.
    ASSERT_EQ(controller()->get_current_ar_application()->get_run_state(), ae::APP_STATE_RUNNING);

    std::atomic<int> frames{0};
    std::atomic<int> frames_in_script{0};
    std::atomic<bool> in_script{false};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable attempted;
    int attempts_in_script = 0;
    controller()->engine_callbacks().frame = [&] {
        ++frames;
        // Counts frames that ran while case b's script was held inside its message.
        if (in_script) ++frames_in_script;
    };
    // The render loop keeps asking for frames, as the renderer does while content is swapped.
    std::thread render_loop([&] {
        while (!stop) {
            on_gl([&] {
                const bool during = in_script;
                ae::ar_application_update();
                if (during) {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++attempts_in_script;
                    attempted.notify_all();
                }
            });
        }
    });
    // The script's message holds it until the render loop has asked for frames meanwhile.
    ae::ArBridge::get_instance()->set_send_message_observer([&](int type, int, const ae::MapData&, int) {
        if (type != ae::AR_MSG_SCRIPT_TO_PLATFORM) return;
        in_script = true;
        std::unique_lock<std::mutex> lock(mutex);
        // Holds the script for up to 10 s, until the render loop has made three update attempts
        // while in_script was set.
        attempted.wait_for(lock, std::chrono::seconds(10), [&] { return attempts_in_script >= 3; });
        in_script = false;
    });
    // Polls for up to 10 s until the frame count passes count, and returns whether it did.
    auto frames_beyond = [&frames](int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (frames <= count && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return frames > count;
    };
    EXPECT_TRUE(frames_beyond(0)) << "case a runs frames";
    ae::ar_application_load_case(dir.path() + "/b", nullptr, 64, 64, &destroyed);
    // frames is read when the call is made, so this waits for frames beyond those already counted.
    EXPECT_TRUE(frames_beyond(frames)) << "case b runs frames";
    stop = true;
    render_loop.join();

    EXPECT_GE(attempts_in_script, 3);
    // Three or more updates were asked for while case b's script ran. None reached the engine
    // frame, though case a's application was running.
    EXPECT_EQ(frames_in_script, 0);
    EXPECT_EQ(controller()->get_current_ar_application()->get_name(), "b");
}

// A delayed call whose script registers the application again under its name replaces the
// application in the middle of the tick that runs the call; the replacement ends every engine
// timer pending then, and the tick goes on with what the call schedules after it.
TEST_F(ControllerTest, ADelayedCallThatReplacesItsApplicationLeavesTheTickWhole) {
    dir.write_file("case/default.lua",
                   k_registering_script +
                       "function again()\n"
                       "  ae.ARApplicationController:shared_instance():add_application_with_name('fixture')\n"
                       "  ae.LuaUtils:call_function_after_delay(1, 'later')\n"
                       "end\n"
                       "function ended() ended_ran = true end\n"
                       "function later() later_ran = true end\n"
                       "ae.LuaUtils:call_function_after_delay(1, 'again')\n"
                       "ae.LuaUtils:call_function_after_delay(1, 'ended')\n");
    bool destroyed = false;
    ae::ar_application_load_case(dir.path() + "/case", nullptr, 64, 64, &destroyed);
    ae::ARApplication* first = controller()->get_current_ar_application();
    ASSERT_NE(first, nullptr);
    // The 5 ms sleep lets the 1 ms delays fall due; the timers are then run on the render thread.
    auto tick = [this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        on_gl([] { ae::TimerManager::get_instance()->update(); });
    };
    // The first tick runs 'again', which registers a new 'fixture' application and schedules
    // 'later'.
    tick();
    ae::ARApplication* second = controller()->get_current_ar_application();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->get_name(), "fixture");
    tick();
    tick();
    lua_State* state = controller()->get_case_vm()->get_lua_executor()->get_state();
    EXPECT_EQ(ae::test::lua_eval(state, "later_ran"), "true");
    // 'ended' was pending when 'again' replaced the application, so it never ran; 'later',
    // scheduled afterwards, did run.
    EXPECT_EQ(ae::test::lua_eval(state, "ended_ran"), "nil");
}

// Loads of a case that registers its application twice under one name, each registration
// displacing the current application, while the render thread keeps pausing, resuming,
// interrupting and asking for frames.
TEST_F(ControllerTest, LoadsThatReplaceTheCurrentApplicationRaceRenderThreadCalls) {
    dir.write_file("case/default.lua", k_registering_script + k_registering_script);
    std::atomic<bool> stop{false};
    std::atomic<int> render_rounds{0};
    // The render thread pauses, resumes, interrupts and asks for a frame in a loop while loads run
    // on this thread.
    std::thread render_calls([&] {
        while (!stop) {
            on_gl([] {
                ae::ar_application_run_app_command("pause", true);
                ae::ar_application_run_app_command("resume", true);
                ae::ar_application_interrupt();
                ae::ar_application_update();
            });
            ++render_rounds;
        }
    });
    constexpr int kRounds = 200;
    bool destroyed = false;
    for (int round = 0; round < kRounds; ++round) {
        ae::ar_application_load_case(dir.path() + "/case", nullptr, 64, 64, &destroyed);
    }
    stop = true;
    render_calls.join();

    EXPECT_GT(render_rounds, 0);
    std::vector<int> expected;
    for (int round = 0; round < kRounds; ++round) expected.insert(expected.end(), {8, 50});
    ASSERT_EQ(types(), expected);
    // Every load reported success despite the interleaved calls.
    for (size_t i = 0; i < sent.size(); i += 2) EXPECT_EQ(int_of(i, "succeeded"), 1) << "load " << i / 2;
    ASSERT_NE(controller()->get_current_ar_application(), nullptr);
    // The last registration wins, and the current application is still named fixture.
    EXPECT_EQ(controller()->get_current_ar_application()->get_name(), "fixture");
}

TEST_F(ControllerTest, AGoodTemplateLoadsIntoItsOwnSlotBesideTheCase) {
    dir.write_file("case/default.lua", k_registering_script);
    dir.write_file("templete/default.lua",
                   "local c = ae.ARApplicationController:shared_instance()\n"
                   "memory_seen = c:environment().device_memory ~= nil\n"
                   "c:add_application_with_name('templete')\n");
    std::thread::id render_thread;
    on_gl([&render_thread] { render_thread = std::this_thread::get_id(); });
    bool destroyed = false;
    ae::ar_application_load_case(dir.path() + "/case", nullptr, 64, 64, &destroyed);
    ae::ARApplication* case_application = controller()->get_current_ar_application();
    ASSERT_NE(case_application, nullptr);
    sent.clear();
    // The template loads while a case is already running.
    ae::ar_application_load_templete(dir.path() + "/templete", nullptr, 64, 64, &destroyed);

    ASSERT_EQ(types(), (std::vector<int>{13}));
    EXPECT_EQ(int_of(0, "case_id"), 2) << "cases and templates count on one counter";
    EXPECT_EQ(int_of(0, "succeeded"), 1);
    EXPECT_EQ(int_of(0, "show_immediately"), 0);
    EXPECT_EQ(sent[0].thread, render_thread);
    EXPECT_FALSE(controller()->is_interrupted());
    ae::ARApplication* templete = controller()->get_templete_ar_application();
    ASSERT_NE(templete, nullptr);
    EXPECT_EQ(templete->get_name(), "templete");
    // The template application becomes current and running, bound to the template VM.
    EXPECT_EQ(controller()->get_current_ar_application(), templete);
    EXPECT_EQ(templete->get_run_state(), ae::APP_STATE_RUNNING);
    ae::ARScriptVM* templete_vm = controller()->get_templete_vm();
    EXPECT_EQ(templete->get_lua_handler(), templete_vm->get_lua_handler());
    EXPECT_EQ(ae::test::lua_eval(templete_vm->get_lua_executor()->get_state(), "memory_seen"), "true")
        << "the environment is filled before the template's scripts run";
    EXPECT_EQ(case_application->get_lua_handler(), controller()->get_case_vm()->get_lua_handler())
        << "the case keeps its application and VM";
}

TEST_F(ControllerTest, AGoodLoadAfterAFailingOneSucceeds) {
    struct Case {
        const char* name;
        const char* script;  // null: no default.lua at all
    };
    const Case failures[] = {
        {"syntax error", "this is not lua ("},
        {"error after registering", "ae.ARApplicationController:shared_instance():add_application_with_name('fixture')\n"
                                    "error('late')"},
        {"missing entry script", nullptr},
        {"no application registered", "x = 1"},
    };
    dir.write_file("good/default.lua", k_registering_script);
    bool destroyed = false;
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        if (c.script) dir.write_file(std::string(c.name) + "/default.lua", c.script);
        ae::ar_application_load_case(dir.path() + "/" + c.name, nullptr, 64, 64, &destroyed);
        // Messages of the failing load are dropped before the good load is checked.
        sent.clear();
        ae::ar_application_load_case(dir.path() + "/good", nullptr, 64, 64, &destroyed);
        ASSERT_EQ(types(), (std::vector<int>{8, 50}));
        EXPECT_EQ(int_of(0, "succeeded"), 1);
        // The reported id is the counter's current value, which rises with every load.
        EXPECT_EQ(int_of(0, "case_id"), controller()->get_case_id_counter());
        EXPECT_FALSE(controller()->is_interrupted());
        ae::ARApplication* application = controller()->get_current_ar_application();
        ASSERT_NE(application, nullptr);
        EXPECT_EQ(application->get_lua_handler(), controller()->get_case_vm()->get_lua_handler());
    }
}

TEST_F(ControllerTest, RepeatedCyclesOfAGoodCaseKeepMemoryFlat) {
#if !defined(__SANITIZE_ADDRESS__)
    // Live heap bytes come from the address sanitizer, so without it the test skips.
    GTEST_SKIP() << "live heap bytes are read from the address sanitizer";
#else
    dir.write_file("case/default.lua",
                   k_registering_script + "local t = {} for i = 1, 100 do t[i] = ae.ARVec3(i, i, i) end\n");
    bool destroyed = false;
    int succeeded = 0;
    auto cycle = [&] {
        ae::ar_application_load_case(dir.path() + "/case", nullptr, 64, 64, &destroyed);
        ae::ar_application_unload_case();
        ae::ar_application_run_controller_command("unload_current_asset");
        for (const Sent& message : sent) {
            // Counts successful loads across all cycles from each message 8.
            if (message.type == 8) succeeded += message.data.get_int_or("succeeded", 0);
        }
        sent.clear();
    };
    // The first cycles settle what lives on once made (singletons, log switches, message buffers).
    for (int i = 0; i < 20; ++i) cycle();
    // Heap size once the settling cycles are done.
    const size_t settled = __sanitizer_get_current_allocated_bytes();
    for (int i = 0; i < 180; ++i) cycle();
    const size_t after = __sanitizer_get_current_allocated_bytes();
    // All 200 loads reported success.
    EXPECT_EQ(succeeded, 200);
    // One script state with the module open is far above this; so are 180 lost applications.
    EXPECT_LT(after, settled + 32 * 1024) << "grew by " << (after - settled) << " bytes";
    EXPECT_EQ(controller()->get_case_vm(), nullptr);
    EXPECT_EQ(controller()->get_current_ar_application(), nullptr);
#endif
}

}  // namespace
