// The script handler, delayed calls, downloads and script VM classes of module `ae`, called from
// scripts of a case VM.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app_script.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/luavm/lua_table_conversion.h"
#include "engine/base/luavm/lua_utils.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae::test {
namespace {

// f records how many arguments it got, for example "f0", and g records its table argument's fields
// a, b and c, so calls() shows each call's order and arguments.
class ScriptHandlerBindings : public AppScriptTest {
protected:
    void SetUp() override {
        AppScriptTest::SetUp();
        ASSERT_TRUE(run("calls = {}\n"
                        "function f(...) calls[#calls + 1] = 'f' .. select('#', ...) end\n"
                        "function g(t) calls[#calls + 1] = 'g:' .. tostring(t and t.a) .. ',' .. tostring(t and t.b)"
                        " .. ',' .. tostring(t and t.c) end\n"));
    }
    void TearDown() override {
        // Pending delayed calls are cancelled and the timers updated once before the base
        // teardown, so no timer from this test is left to call into the script VM later.
        LuaUtils::cancel_all_delay_function_calls();
        TimerManager::get_instance()->update();
        AppScriptTest::TearDown();
    }
    // The sleep is real time; delayed calls fire only when TimerManager::update runs, so each tick
    // is a sleep followed by a single update.
    static void tick_after(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        TimerManager::get_instance()->update();
    }
    std::string calls() {
        run("r = table.concat(calls, ' ')");
        return global("r");
    }
};

// Ids are counted per LuaHandler: a repeated name still gets a new id (1, 2, 3), an empty name
// gets -1 and uses no id, so the next one is 4, and a new handler starts again at 1.
TEST_F(ScriptHandlerBindings, HandleIdsCountPerHandlerAndSkipEmptyNames) {
    ASSERT_TRUE(run(R"(
        local h = ae.LuaHandler()
        r = table.concat({h:register_handle("f"), h:register_handle("g"), h:register_handle("f"),
                          h:register_handle(""), h:register_handle("g")}, ",")
        other = ae.LuaHandler():register_handle("x")
    )"));
    EXPECT_EQ(global("r"), "1,2,3,-1,4");
    EXPECT_EQ(global("other"), "1");
}

TEST_F(ScriptHandlerBindings, DelayedCallsByNameFireOnceAndCanBeCancelledPausedAndResumed) {
    ASSERT_TRUE(run(R"(
        now, now_name = ae.LuaUtils:call_function_after_delay(0, "f")
        half = ae.LuaUtils:call_function_after_delay(0.5, "f")
        negative = ae.LuaUtils:call_function_after_delay(-5, "f")
        empty, empty_name = ae.LuaUtils:call_function_after_delay(100, "")
        later = ae.LuaUtils:call_function_after_delay(30, "f")
        next_id = ae.LuaUtils:call_function_after_delay(30, "f")
        cancelled = ae.LuaUtils:call_function_after_delay(30, "f")
        ae.LuaUtils:cancel_delay_function_call(cancelled)
        ae.LuaUtils:cancel_delay_function_call(cancelled)
        ae.LuaUtils:pause_delay_function_call(next_id)
    )"));
    // Delays of 0, 0.5 and -5 each ran during the script itself, before any tick; each returned
    // -1, and the zero-delay call also returned the name.
    EXPECT_EQ(calls(), "f0 f0 f0");
    EXPECT_EQ(global("now") + global("now_name") + global("half") + global("negative"), "-1f-1-1");
    EXPECT_EQ(global("empty") + "|" + global("empty_name"), "-1|");
    // Two timed calls made one after another get consecutive ids.
    ASSERT_TRUE(run("r = next_id - later"));
    EXPECT_EQ(global("r"), "1");

    // After 50 ms only `later` fires: next_id is paused and `cancelled` was cancelled twice
    // without error.
    tick_after(50);
    EXPECT_EQ(calls(), "f0 f0 f0 f0") << "only the running timer fired";
    ASSERT_TRUE(run("ae.LuaUtils:resume_delay_function_call(next_id)"));
    tick_after(50);
    // An extra update with no sleep confirms that the resumed call fires once and does not repeat.
    tick_after(0);
    EXPECT_EQ(calls(), "f0 f0 f0 f0 f0") << "the resumed call fired once";
}

// Calls by function behave like calls by name: zero-delay calls run at once and return -1, and a
// parameter that is not a string-keyed table is logged instead of being passed.
TEST_F(ScriptHandlerBindings, DelayedCallsByFunctionGetTheirParameterAsATable) {
    LogCapture log;
    ASSERT_TRUE(run(R"(
        a = ae.LuaUtils:call_function_after_delay_by_func(0, g, {a = 1, b = "x", c = true})
        b = ae.LuaUtils:call_function_after_delay_by_func(0, "g", {})
        ae.LuaUtils:call_function_after_delay_by_func(0, f, 0)
        ae.LuaUtils:call_function_after_delay_by_func(0, f)
        c = ae.LuaUtils:call_function_after_delay_by_func(0, f, nil)
        ae.LuaUtils:call_function_after_delay_by_func(0, g, {1, 2})
        timed = ae.LuaUtils:call_function_after_delay_by_func(20, g, {a = 2})
    )"));
    EXPECT_EQ(calls(), "g:1,x,nil f0 f0 g:nil,nil,nil");
    EXPECT_EQ(global("a") + global("b") + global("c"), "-1-1nil");
    EXPECT_TRUE(log.contains("'call_function_after_delay_by_func'.'|argument type:value|argument #4|"));
    EXPECT_EQ(log.matching("is not a table").size(), 2u);
    EXPECT_TRUE(log.contains("key must be string"));
    // The {a = 2} table given to the 20 ms call still arrives intact when the timer fires later.
    tick_after(40);
    EXPECT_EQ(calls(), "g:1,x,nil f0 f0 g:nil,nil,nil g:2,nil,nil");
}

TEST_F(ScriptHandlerBindings, CallbackNumbersBelongToTheVmThatKeptThem) {
    // A template VM made after the case VM kept its functions must not disturb them.
    ASSERT_TRUE(run("id = ae.LuaUtils:call_function_after_delay_by_func(20, f)"));
    ARScriptVM template_vm;
    lua_State* other = template_vm.get_lua_executor()->get_state();
    ASSERT_TRUE(template_vm.do_string("function h() end"));
    lua_getglobal(other, "h");
    // The new VM numbers its first kept function 1, from its own counter, whatever the case VM
    // already holds.
    EXPECT_EQ(lua_ref_function(other, -1), 1);
    lua_pop(other, 1);
    ASSERT_TRUE(run("second = ae.LuaUtils:call_function_after_delay_by_func(20, g)"));
    tick_after(40);
    // Both case VM callbacks still reach f and g, not the template VM's h.
    EXPECT_EQ(calls(), "f0 g:nil,nil,nil");
}

TEST_F(ScriptHandlerBindings, VectorsOfMessageTablesAreLentForTheCallOrCopied) {
    ASSERT_TRUE(run("function on_message(t) kept = t.inner.v; during = kept.y end"));
    lua_getglobal(state(), "on_message");
    const int callback = lua_ref_function(state(), -1);
    lua_pop(state(), 1);
    {
        // The MapData objects live only in this block, so the message is gone once the callback
        // returns.
        MapData inner;
        inner.put_vec3("v", ARVec3(1, 2, 3));
        MapData message;
        message.put_map_data("inner", inner);
        EXPECT_TRUE(vm->get_lua_handler()->invoke_lua_callback(callback, "m", &message));
    }
    LogCapture log;
    // A vector reached through the message is lent only for the callback: reading it afterwards
    // logs an invalid-'self' error instead of giving 2.
    ASSERT_TRUE(run("after = kept.y"));
    EXPECT_EQ(global("during") + "," + global("after"), "2,y");
    EXPECT_TRUE(log.contains("invalid 'self' in accessing variable 'y''"));

    // Without a call to bound them, the table's vectors are the script's own copies.
    {
        MapData map;
        map.put_vec3("v", ARVec3(4, 5, 6));
        // Converted outside any callback, the vector is copied into the table and is still
        // readable after the MapData is destroyed at the end of the block.
        mapdata_to_lua_table(state(), &map);
        lua_setglobal(state(), "copied");
    }
    ASSERT_TRUE(run("r = copied.v.z"));
    EXPECT_EQ(global("r"), "6");
}

TEST_F(ScriptHandlerBindings, DownloadsAskThePlatformAndReturnTheUrl) {
    ASSERT_TRUE(run(R"(
        u1 = ae.LuaUtils:download("http://x/a", 1, 0)
        u2 = ae.LuaUtils:download("http://x/b", 1, 2)
    )"));
    EXPECT_EQ(global("u1") + " " + global("u2"), "http://x/a http://x/b");
    // Each download posts one message of this type to the platform port; a progress argument of 0
    // gives need_progress 0, and 2 gives 1.
    const auto sent = port.of_type(5001);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].data.get_string("res_path"), "http://x/a");
    EXPECT_EQ(*sent[0].data.get_int("need_progress"), 0);
    EXPECT_EQ(*sent[1].data.get_int("need_progress"), 1);
}

TEST_F(ScriptHandlerBindings, ScriptVmRunsModulesAndHandlerMisuseIsLogged) {
    TempDir dir;
    dir.write_file("mod.lua", "module_value = 42\n");
    dir.write_file("broken.lua", "this is not lua\n");
    dir.write_file("tpl.lua", "a = 1\n");
    // The base path ends with a slash and the template path does not; both point at the folder
    // written above.
    ResourceManager::get_instance()->set_base_path(dir.path() + "/");
    ResourceManager::get_instance()->set_template_path(dir.path());
    tolua_pushusertype(state(), vm.get(), "ae::ARScriptVM");
    lua_setglobal(state(), "script_vm");
    LogCapture log;
    // require_module returns its file name, or an empty string for an empty name; broken.lua logs
    // a Lua error without stopping the script; the templete variant puts globals into
    // _TEMPLETE_ENV, and a nil self is logged while execution continues.
    ASSERT_TRUE(run(R"(
        n1 = script_vm:require_module("mod.lua")
        n2 = script_vm:require_module("")
        script_vm:require_module("broken.lua")
        _TEMPLETE_ENV = {}
        script_vm:templete_require_module("tpl.lua")
        tpl_a = _TEMPLETE_ENV.a
        self_error = ae.LuaHandler.register_handle(nil, "f")
        keep_going = true
    )"));
    EXPECT_EQ(global("n1") + "|" + global("n2"), "mod.lua|");
    EXPECT_EQ(global("module_value"), "42");
    EXPECT_TRUE(log.contains("ARScriptVM::require failed, empty file name"));
    EXPECT_TRUE(log.contains("Lua Error:"));
    EXPECT_EQ(global("tpl_a") + global("a"), "1nil");
    EXPECT_EQ(global("self_error"), "f");
    EXPECT_TRUE(log.contains("invalid 'self' in function 'register_handle''"));
    EXPECT_EQ(global("keep_going"), "true");
}

}  // namespace
}  // namespace ae::test
