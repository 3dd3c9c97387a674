// The controller as scripts reach it: the shared controller and its slots, applications made by
// name, further script files, the shared maps, the native message channel, controllers of the
// scripts' own, and the scene stubs.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <vector>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/bindings/script_bindings.h"
#include "engine/bindings/script_state.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/warpper/ar_scene.h"
#include "support/lua_eval.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// One message captured from the bridge observer: its type and a copy of its data.
struct Sent {
    int type;
    MapData data;
};

// The shared controller with a case folder made by the test; loads complete on the render worker.
class ControllerBindingsTest : public RenderContextTest {
protected:
    // Every message the engine sends is recorded in sent, in order, so that tests can filter it by
    // type with of_type.
    void SetUp() override {
        RenderContextTest::SetUp();
        ArBridge::get_instance()->set_send_message_observer(
            [this](int type, int, const MapData& data, int) { sent.push_back({type, data}); });
    }
    // The shared controller, the observer and the base path are process-wide, so all three are
    // reset before the next test.
    void TearDown() override {
        ARApplicationController::destroy_instance();
        ArBridge::get_instance()->set_send_message_observer({});
        ResourceManager::get_instance()->set_base_path("");
        RenderContextTest::TearDown();
    }

    static ARApplicationController* controller() { return ARApplicationController::shared_instance(); }

    // Loads the case folder "case" whose default.lua registers the application "fixture" through
    // the binding and then runs `more`.
    bool load_case(const std::string& more = "") {
        // default.lua is rewritten on every call. `more` runs after the application is registered
        // and can use the global c.
        dir.write_file("case/default.lua",
                       "c = ae.ARApplicationController:shared_instance()\n"
                       "c:add_application_with_name('fixture')\n" + more);
        // Returns the success that load_assets_with_path reports. The tests rely on the load being
        // finished when it returns.
        return controller()->load_assets_with_path(dir.path() + "/case");
    }

    static lua_State* state_of(const ARScriptVM* vm) { return vm->get_lua_executor()->get_state(); }
    // Runs the snippet in the template VM, which exists from the controller's start on.
    static bool in_templete(const std::string& code) {
        // Prepends the global c so every snippet can use the shared controller. do_string stays
        // true even when a binding logs an error, and the tests below assert on that.
        return controller()->get_templete_vm()->do_string("c = ae.ARApplicationController:shared_instance()\n" + code);
    }
    static std::string templete_eval(const std::string& expression) {
        // lua_eval gives the text form of an expression, such as 'nil' or 'true', which the tests
        // compare as strings.
        return lua_eval(state_of(controller()->get_templete_vm()), expression);
    }
    static std::string case_eval(const std::string& expression) {
        return lua_eval(state_of(controller()->get_case_vm()), expression);
    }
    // True when the global `name` of the state is a userdata cut off from its object.
    static bool cut_off(lua_State* state, const char* name) {
        // The global is pushed onto the stack and inspected without calling any binding.
        lua_getglobal(state, name);
        // A pushed object is a userdata holding a pointer to the object. A global that is not a
        // userdata gives null here and so counts as not cut off.
        auto* box = static_cast<void**>(lua_touserdata(state, -1));
        // A live userdata whose pointer is null has been emptied by the engine, as delete or an
        // unload does.
        const bool result = box != nullptr && *box == nullptr;
        // Pops the global so the stack is left as it was found.
        lua_pop(state, 1);
        return result;
    }

    // Keeps the order in which the messages were sent, so an index into the result matches the
    // send order.
    std::vector<Sent> of_type(int type) const {
        std::vector<Sent> found;
        for (const Sent& s : sent) {
            if (s.type == type) found.push_back(s);
        }
        return found;
    }

    std::vector<Sent> sent;
    TempDir dir;
};

// All three slots read nil before any application or case exists. A dot call to shared_instance
// passes no class table and is refused without a result. A nil self on an instance method logs an
// error and yields nil.
TEST_F(ControllerBindingsTest, TheSharedControllerAndItsEmptySlots) {
    LogCapture log;
    ASSERT_TRUE(in_templete("same = rawequal(c, ae.ARApplicationController:shared_instance())\n"
                            "slots = tostring(c:get_script_vm()) .. tostring(c:get_current_ar_application()) ..\n"
                            "        tostring(c:get_templete_ar_application())\n"
                            "dot_results = select('#', ae.ARApplicationController.shared_instance())\n"
                            "nil_self = ae.ARApplicationController.get_current_ar_application(nil)\n"));
    EXPECT_EQ(templete_eval("same"), "true");
    EXPECT_EQ(templete_eval("slots"), "nilnilnil");
    EXPECT_EQ(templete_eval("dot_results"), "0");
    EXPECT_TRUE(log.contains("Lua error::#ferror in function '#ferror in function 'shared_instance'.'"
                             "|argument type:ae::ARApplicationController|argument #1|"));
    EXPECT_EQ(templete_eval("nil_self"), "nil");
    EXPECT_TRUE(log.contains("Lua error::#ferror in function 'invalid 'self' in function 'get_current_ar_application''"));

    // The object scripts hold is the engine's shared controller.
    controller()->add_application_with_name("made by the engine");
    // Read in the template VM right after the C++ registration, with nothing else in between.
    EXPECT_EQ(templete_eval("c:get_current_ar_application() ~= nil"), "true");
}

// Every registration makes a new application and makes it current, whatever the name. The
// application it displaces is deleted and its userdata emptied.
TEST_F(ControllerBindingsTest, ApplicationsAreMadeAnewForEveryRegistration) {
    LogCapture log;
    lua_State* templete = state_of(controller()->get_templete_vm());
    ASSERT_TRUE(in_templete("first = c:add_application_with_type(7.9, 'a')\n"
                            "second = c:add_application_with_name('a')\n"
                            "distinct = not rawequal(first, second)\n"
                            "second_is_current = rawequal(c:get_current_ar_application(), second)\n"
                            "kind = tolua.type(second)\n"));
    EXPECT_EQ(templete_eval("distinct"), "true");
    EXPECT_EQ(templete_eval("second_is_current"), "true");
    EXPECT_EQ(templete_eval("kind"), "ae::ARApplication");
    EXPECT_TRUE(cut_off(templete, "first")) << "the displaced application is deleted; scripts must not reach it";
    EXPECT_FALSE(cut_off(templete, "second"));
    EXPECT_EQ(controller()->get_current_ar_application()->get_name(), "a");

    // A nil name becomes the empty name: an application is still made and becomes current, and a
    // complaint is logged.
    ASSERT_TRUE(in_templete("unnamed = c:add_application_with_name(nil)"));
    EXPECT_EQ(templete_eval("unnamed ~= nil"), "true");
    EXPECT_EQ(controller()->get_current_ar_application()->get_name(), "");
    EXPECT_TRUE(log.contains("empty application name"));
}

// require and templete_require return the file name they were given and run that file from the
// loaded folder, in the case VM and the template VM respectively. Each state counts from_module to
// 1 on its own.
TEST_F(ControllerBindingsTest, FurtherScriptFilesRunFromTheLoadedFolder) {
    dir.write_file("case/module.lua", "from_module = (from_module or 0) + 1");
    dir.write_file("case/failing.lua", "error('module broke')");
    ASSERT_TRUE(load_case("name = c:require('module.lua')\n"
                          "templete_name = c:templete_require('module.lua')\n"));
    EXPECT_EQ(case_eval("name"), "module.lua");
    EXPECT_EQ(case_eval("templete_name"), "module.lua");
    EXPECT_EQ(case_eval("from_module"), "1");
    EXPECT_EQ(templete_eval("from_module"), "1") << "the template VM ran the same file";

    LogCapture log;
    // An empty or nil name fails with one log line per call and returns ''. A failing file returns
    // its name and logs its error, and the calling script keeps running.
    ASSERT_TRUE(controller()->get_case_vm()->do_string("empty = c:require('')\n"
                                                       "from_nil = c:templete_require(nil)\n"
                                                       "failed = c:require('failing.lua')\n"
                                                       "still_running = true\n"));
    EXPECT_EQ(case_eval("empty"), "");
    EXPECT_EQ(case_eval("from_nil"), "");
    EXPECT_EQ(log.matching("ARScriptVM::require failed, empty file name").size(), 2u);
    EXPECT_EQ(case_eval("failed"), "failing.lua");
    EXPECT_TRUE(log.contains("module broke"));
    EXPECT_EQ(case_eval("still_running"), "true");
}

// Scoped so that this capture sees only the call made before any case is loaded, which still
// returns a table.
TEST_F(ControllerBindingsTest, TheSharedMapsReachScriptsAsCopies) {
    {
        LogCapture log;
        ASSERT_TRUE(in_templete("before_load = type(c:environment())"));
        EXPECT_EQ(templete_eval("before_load"), "table");
        EXPECT_TRUE(log.contains("lua_handler is nullptr!"));
    }
    // Put on the C++ pipe before the load, so the case script already finds the entry.
    controller()->native_data_pipe.put_string("from_platform", "v");
    // The entries are in place before the case's own scripts run.
    ASSERT_TRUE(load_case("env = c:environment()\n"
                          "keys = {}\n"
                          "for key in pairs(env) do keys[#keys + 1] = key end\n"
                          "table.sort(keys)\n"
                          "key_list = table.concat(keys, ',')\n"
                          "env.added = 1\n"
                          "added_again = c:environment().added\n"
                          "pipe = c:native_data_pipe()\n"
                          "pipe.from_script = 1\n"));
    // The environment holds exactly these eight keys, sorted here. Each call returns a new table,
    // so added_again is nil.
    EXPECT_EQ(case_eval("key_list"),
              "cpu_grade,cpu_score,device_memory,device_name,gpu_grade,gpu_score,graphic_api_version,os_version");
    EXPECT_EQ(case_eval("type(env.os_version) .. type(env.cpu_score)"), "stringnumber");
    EXPECT_EQ(case_eval("added_again"), "nil");
    EXPECT_EQ(case_eval("pipe.from_platform"), "v");
    // Neither script write reached the C++ maps.
    EXPECT_FALSE(controller()->native_data_pipe.get_string_p("from_script") != nullptr);
    EXPECT_FALSE(controller()->environment.get_int("added") != nullptr);
}

// A function handler receives the data of each AR_MSG_PLATFORM_TO_SCRIPT message as a table. An
// explicit nil is refused with an error, while a value that is not a function is accepted and
// switches the handler off.
TEST_F(ControllerBindingsTest, TheNativeMessageHandlerReceivesPlatformMessages) {
    ASSERT_TRUE(load_case("received = {}\n"
                          "c:set_native_message_handler(function(m) received[#received + 1] = m.a end)\n"));
    ArBridge* bridge = ArBridge::get_instance();
    MapData message;
    message.put_int("a", 1);
    bridge->dispatch_message(AR_MSG_PLATFORM_TO_SCRIPT, 1, message, 0);
    EXPECT_EQ(case_eval("#received .. ':' .. tostring(received[1])"), "1:1");

    LogCapture log;
    ASSERT_TRUE(controller()->get_case_vm()->do_string("c:set_native_message_handler(nil)"));
    EXPECT_TRUE(log.contains("#ferror in function 'set_native_message_handler'.'|argument type:value|argument #2|"));
    bridge->dispatch_message(AR_MSG_PLATFORM_TO_SCRIPT, 2, message, 0);
    EXPECT_EQ(case_eval("#received"), "2") << "an explicit nil leaves the handler as it was";

    ASSERT_TRUE(controller()->get_case_vm()->do_string("c:set_native_message_handler(5)"));
    bridge->dispatch_message(AR_MSG_PLATFORM_TO_SCRIPT, 3, message, 0);
    EXPECT_EQ(case_eval("#received"), "2") << "a value that is no function switches the handler off";
}

// Only an argument that converts to a map sends a message, and an empty table counts. A missing or
// numeric argument logs 'is not a table!'. An explicit nil and a nil self are binding errors, and
// an extra argument fails the argument count. None of these failures sends anything.
TEST_F(ControllerBindingsTest, TablesAreSentToThePlatformOnlyWhenTheyBecameAMap) {
    struct Case {
        const char* name;
        const char* call;
        int messages;         // messages 1901 sent
        const char* logged;   // a text the log must hold, or null for a quiet call
    };
    const Case cases[] = {
        {"table", "c:send_message_to_native({k = 'v'})", 1, nullptr},
        {"empty table", "c:send_message_to_native({})", 1, nullptr},
        {"number", "c:send_message_to_native(5)", 0, "is not a table!"},
        {"missing", "c:send_message_to_native()", 0, "is not a table!"},
        {"explicit nil", "c:send_message_to_native(nil)", 0,
         "#ferror in function 'send_message_to_native'.'|argument type:value|argument #2|"},
        {"nil self", "ae.ARApplicationController.send_message_to_native(nil, {k = 'v'})", 0,
         "invalid 'self' in function 'send_message_to_native''"},
        {"extra argument", "c:send_message_to_native({}, 1)", 0, "|argument type:[no object]|argument #3|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        LogCapture log;
        ASSERT_TRUE(in_templete(c.call));
        EXPECT_EQ(of_type(AR_MSG_SCRIPT_TO_PLATFORM).size(), static_cast<size_t>(c.messages));
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        } else {
            // A quiet call means the capture holds no line at all, not even a warning.
            EXPECT_TRUE(log.lines().empty());
        }
    }
    sent.clear();
    // Two sends in one snippet arrive in order with their data: one entry, then none.
    ASSERT_TRUE(in_templete("c:send_message_to_native({k = 'v'})\nc:send_message_to_native({})"));
    const std::vector<Sent> messages = of_type(AR_MSG_SCRIPT_TO_PLATFORM);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].data.get_string("k"), "v");
    EXPECT_EQ(messages[0].data.get_size(), 1);
    EXPECT_EQ(messages[1].data.get_size(), 0);
}

// A controller from new() is separate from the shared one. It has no VM, and its application does
// not appear on the shared controller. peek_instance still returns the shared controller.
TEST_F(ControllerBindingsTest, ScriptsMakeControllersThatTheEngineDoesNotUse) {
    ASSERT_TRUE(in_templete("own = ae.ARApplicationController:new()\n"
                            "differs = not rawequal(own, c)\n"
                            "own_vm = tostring(own:get_script_vm())\n"
                            "own_application = own:add_application_with_name('own')\n"));
    EXPECT_EQ(templete_eval("differs"), "true");
    EXPECT_EQ(templete_eval("own_vm"), "nil");
    EXPECT_EQ(controller()->get_current_ar_application(), nullptr) << "the shared controller made nothing";
    EXPECT_EQ(ARApplicationController::peek_instance(), controller());

    sent.clear();
    // Deleting the script's controller sends one destroyed message and empties the userdata of the
    // applications it made.
    ASSERT_TRUE(in_templete("own:delete()"));
    EXPECT_EQ(of_type(AR_MSG_CONTROLLER_DESTROYED).size(), 1u);
    EXPECT_TRUE(cut_off(state_of(controller()->get_templete_vm()), "own_application"))
        << "its applications went with it; the script that made them must not reach them";
    EXPECT_EQ(ARApplicationController::peek_instance(), controller()) << "the shared one is still the engine's";

    sent.clear();
    // A controller made through the call syntax and held only by a local is collected once the
    // local is dropped, which sends the same destroyed message.
    ASSERT_TRUE(in_templete("local collected = ae.ARApplicationController()\ncollected = nil\ncollectgarbage()"));
    EXPECT_EQ(of_type(AR_MSG_CONTROLLER_DESTROYED).size(), 1u) << "a Lua-owned controller dies with its userdata";

    sent.clear();
    LogCapture log;
    // The shared controller refuses delete, so no destroyed message is sent and the controller
    // remains the shared instance.
    ASSERT_TRUE(in_templete("c:delete()\nafter = c:get_templete_ar_application()"));
    EXPECT_TRUE(log.contains("delete refused"));
    EXPECT_TRUE(of_type(AR_MSG_CONTROLLER_DESTROYED).empty());
    EXPECT_EQ(ARApplicationController::peek_instance(), controller());
}

// The template VM's handles to the case VM and its current application are emptied once the case
// is released and unloaded. A later call through them logs an invalid 'self' instead of reaching
// the released objects.
TEST_F(ControllerBindingsTest, WhatTheTemplateHeldOfAnUnloadedCaseIsCutOff) {
    ASSERT_TRUE(load_case());
    lua_State* templete = state_of(controller()->get_templete_vm());
    ASSERT_TRUE(in_templete("case_vm = c:get_script_vm()\ncase_application = c:get_current_ar_application()"));
    ASSERT_FALSE(cut_off(templete, "case_vm"));
    ASSERT_FALSE(cut_off(templete, "case_application"));

    // Only after both calls are the handles checked.
    controller()->interrupt_and_release();
    controller()->unload_current_asset();
    EXPECT_TRUE(cut_off(templete, "case_vm"));
    EXPECT_TRUE(cut_off(templete, "case_application"));
    LogCapture log;
    ASSERT_TRUE(in_templete("case_vm:require_module('module.lua')"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'require_module''"));
}

// Only the base bindings are opened on a fresh state. The rotation switches of a scene accept any
// arguments, return nothing and log nothing, and ARFaceDataHandler has no function entries of its
// own.
TEST(SceneStubBindings, RotationSwitchesTakeAnythingAndDoNothing) {
    register_defalut_log_module();
    ScriptState lua{open_base_script_bindings};
    ARScene scene;
    // Pushed as a plain pointer to the stack object, so the scene stays owned by this function and
    // not by Lua.
    tolua_pushusertype(lua.get(), &scene, "ae::ARScene");
    lua_setglobal(lua.get(), "scene");
    LogCapture log;
    ASSERT_EQ(lua.run("vertical = select('#', scene:enable_only_rotate_vertical(true))\n"
                      "horizontal = select('#', ae.ARScene.enable_only_rotate_horizontal())\n"
                      "ae.ARScene.enable_only_rotate_vertical('x', {}, 3)\n"
                      "face_functions = 0\n"
                      "for key in pairs(ae.ARFaceDataHandler) do  -- the runtime's own entries: events, its box table\n"
                      "    if not string.find(key, '^[_.]') and key ~= 'tolua_ubox' then face_functions = face_functions + 1 end\n"
                      "end\n"),
              "");
    EXPECT_EQ(lua.number("vertical"), 0);
    EXPECT_EQ(lua.number("horizontal"), 0);
    EXPECT_EQ(lua.number("face_functions"), 0);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace ae::test
