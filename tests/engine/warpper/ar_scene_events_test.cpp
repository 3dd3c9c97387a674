// Scene events as a case's script receives them, through the case VM the controller reaches.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <cJSON.h>
#include <lua.hpp>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/utils/download_request.h"
#include "engine/context/context_dispatcher.h"
#include "engine/loader/batch/batch.h"
#include "engine/loader/node_initial_data.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/warpper/ar_scene.h"
#include "support/lua_eval.h"
#include "support/recording_port.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Written by note_thread on whatever thread runs the script, and read by the test afterwards.
std::thread::id s_script_thread;

// Tells the test which thread ran the script.
int note_thread(lua_State*) {
    s_script_thread = std::this_thread::get_id();
    return 0;
}

// Loading assets from a folder that does not exist still gives the controller a case VM and a Lua
// handler. The script then defines on_scene and on_batch, which append strings to the got table.
class SceneEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ARApplicationController::get_instance()->load_assets_with_path(dir.path() + "/none");
        vm = ARApplicationController::get_instance()->get_case_vm();
        ASSERT_NE(vm, nullptr);
        handler = ARApplicationController::get_instance()->get_lua_handler();
        ASSERT_NE(handler, nullptr);
        // note_thread has to be registered before the script below runs, because on_batch calls
        // it.
        lua_register(state(), "note_thread", note_thread);
        ASSERT_TRUE(vm->do_string(R"(
            got = {}
            function on_scene(e, x, y) got[#got + 1] = e .. ":" .. x .. ":" .. y end
            function on_batch(id, v) note_thread() got[#got + 1] = "batch" .. id .. ":" .. v end
        )"));
        // The case folder holds no script: its failed load leaves the controller interrupted,
        // which would drop the platform's download replies.
        ArBridge::get_instance()->set_interrupted_predicate(nullptr);
        port.sent.clear();
    }
    // The controller and the resource manager are singletons that outlive the fixture, so each
    // test ends by destroying the controller and clearing the base path.
    void TearDown() override {
        ARApplicationController::destroy_instance();
        ResourceManager::get_instance()->set_base_path("");
    }

    lua_State* state() const { return vm->get_lua_executor()->get_state(); }
    // The got entries are joined with single spaces, so an empty table gives "".
    std::string got() { return lua_eval(state(), "table.concat(got, ' ')"); }
    // Parses a group node, frees the JSON once the node has been created from it, renames the node
    // to "n" plus the id, and adds it to the batch with that id.
    void add_batch(int id) {
        cJSON* entry = cJSON_Parse(R"({"name":"n","type":"group"})");
        auto node = NodeInitialData::create(entry);
        cJSON_Delete(entry);
        node->_name = "n" + std::to_string(id);
        scene.add_node_to_batch(id, "", node);
    }

    TempDir dir;
    ARScriptVM* vm = nullptr;
    LuaHandler* handler = nullptr;
    RecordingPort port;
    ARScene scene;
};

// Traced through the expected output, begin at (10.7, 20.2) reaches the script as 9:10:20 and move
// at (-3.9, 4.0) as 2:-3:4, with coordinates cut toward zero. End at (50, 60) arrives as 11:0:0.
TEST_F(SceneEventsTest, TouchesReachOnlyTheEventsWithAHandle) {
    const TouchEvent begin(1, 10.7f, 20.2f, 0.0f, 0.0f, 0, TOUCH_PHASE_BEGIN, 1.0f);
    const TouchEvent move(1, -3.9f, 4.0f, 0.0f, 0.0f, 0, TOUCH_PHASE_MOVE, 1.0f);
    const TouchEvent end(1, 50.0f, 60.0f, 0.0f, 0.0f, 0, TOUCH_PHASE_END, 1.0f);
    scene.dispatch_scene_event(&end, true);
    EXPECT_EQ(got(), "");
    EXPECT_TRUE(port.sent.empty()) << "no entry: no call and no scene_move";

    const int handle = handler->register_handle("on_scene");
    for (int event : {9, 2, 11}) scene.set_event_handler(event, handle);
    scene.dispatch_scene_event(&begin, false);
    scene.dispatch_scene_event(&move, false);
    // The reference calls the Scene overload, which takes an extra null argument.
    Scene& world = scene;  // as the touch controller reaches it
    // Of the three dispatches, only this end sends anything to the platform: a single
    // AR_MSG_EVENT.
    world.dispatch_scene_event(&end, nullptr, true);
    EXPECT_EQ(got(), "9:10:20 2:-3:4 11:0:0");
    ASSERT_EQ(port.types(), (std::vector<int>{AR_MSG_EVENT}));
    EXPECT_EQ(port.sent[0].data.get_string("id"), " ");
    EXPECT_EQ(port.sent[0].data.get_string("type"), "scene_move");

    // A handle of -1 stops both the script call and the scene_move message for the end event.
    scene.set_event_handler(11, -1);
    scene.dispatch_scene_event(&end, true);
    EXPECT_EQ(got(), "9:10:20 2:-3:4 11:0:0");
    EXPECT_EQ(port.sent.size(), 1u) << "-1 silences the end and its scene_move";
}

// Batches are added as 3, 1, 2, but load_all_batch requests them in id order and leaves batch 3 as
// the current one. Loading the unknown id 7 before that sends nothing and leaves the current id at
// 0.
TEST_F(SceneEventsTest, BatchesStartByIdAndReportOnTheRenderThread) {
    for (int id : {3, 1, 2}) add_batch(id);
    scene.load_batch(7);
    EXPECT_EQ(scene.get_current_batch_id(), 0) << "an unknown id changes nothing";
    EXPECT_TRUE(port.sent.empty());

    // Event 200 carries the progress calls; as the last check shows, the result event 201 has no
    // handle.
    scene.set_event_handler(200, handler->register_handle("on_batch"));
    scene.load_all_batch();
    std::vector<std::string> started;
    for (const SentMessage& message : port.of_type(DOWNLOAD_MSG_REQUEST)) started.push_back(message.data.get_string("request_id"));
    EXPECT_EQ(started, (std::vector<std::string>{"batch1", "batch2", "batch3"}));
    EXPECT_EQ(scene.get_current_batch_id(), 3);

    // The platform answers the download from a thread of its own.
    std::thread platform([] {
        MapData payload;
        payload.put_string("request_id", "batch2");
        payload.put_int("progress", 40);
        ArBridge::get_instance()->dispatch_message(DOWNLOAD_MSG_PROGRESS, 1, payload, -1);
    });
    platform.join();
    EXPECT_EQ(got(), "batch2:20") << "run before the reply returned";
    std::thread::id render_thread;
    // This runs a task on the render context to get that thread's id, and on_batch must have run
    // on the same thread.
    ContextDispatcher::get_instance()->run_sync([&] { render_thread = std::this_thread::get_id(); }, CONTEXT_RENDER);
    EXPECT_EQ(s_script_thread, render_thread);

    // A result with ret 0 reaches the scene, but with no handle for 201 the got table is
    // unchanged.
    MapData payload;
    payload.put_string("request_id", "batch2");
    payload.put_int("ret", 0);
    ArBridge::get_instance()->dispatch_message(DOWNLOAD_MSG_RESULT, 1, payload, -1);
    EXPECT_EQ(got(), "batch2:20") << "no handle for 201: the end reports to nobody";
}

}  // namespace
}  // namespace ae::test
