/*
 * Tests LuaExecutor, which owns one lua_State. It checks which libraries are opened and which are
 * stripped, how io.write maps onto the log, and how failures in files and strings are logged while
 * the state stays usable. It also covers where require looks, the refusal of precompiled chunks,
 * the instruction budget that stops runaway scripts, and the serialising of runs from several
 * threads. The last test covers the per-state table of kept functions, which lua_ref_function
 * fills and push_lua_ref_function reads.
 */
#include "engine/base/luavm/lua_executor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace {

std::string eval(LuaExecutor& executor, const std::string& expression) {
    return ae::test::lua_eval(executor.get_state(), expression);
}

TEST(LuaExecutorTest, OpensTheEngineLibrariesAndNothingElse) {
    LuaExecutor executor;
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"type(string.format)", "function"}, {"type(table.insert)", "function"},
        {"type(math.floor)", "function"},    {"type(require)", "function"},
        {"type(os.time)", "function"},       {"type(os.clock)", "function"},
        {"type(os.date)", "function"},       {"type(os.difftime)", "function"},
        {"os.execute", "nil"},               {"os.exit", "nil"},
        {"os.remove", "nil"},                {"os.rename", "nil"},
        {"os.getenv", "nil"},                {"os.tmpname", "nil"},
        {"debug", "nil"},                    {"package.loadlib", "nil"},
        {"package.cpath", ""},               {"#package.loaders", "2"},
        {"require('os') == os", "true"},
        {"package.path", "scripts/?.lua;scripts/?/init.lua;scripts/?.dat;?.lua;?/init.lua;?.dat;"},
    };
    // Only the listed os functions survive, debug and native loading are gone, the C path is empty
    // and two searchers remain. package.path tries scripts/ before the bare folder and also
    // accepts .dat files.
    for (const auto& c : cases) EXPECT_EQ(eval(executor, c.expression), c.expected) << c.expression;

    // io holds write alone.
    EXPECT_TRUE(executor.do_string("__n = 0 for k in pairs(io) do __n = __n + 1 end"));
    EXPECT_EQ(eval(executor, "__n"), "1");
    EXPECT_EQ(eval(executor, "type(io.write)"), "function");

    lua_State* state = executor.get_state();
    // The function table lives in the registry under lua_function_table_key. lua_next returns 0 on
    // its first step only when the table has no entries, and in that case it pushes nothing, so
    // one pop removes the table.
    lua_getfield(state, LUA_REGISTRYINDEX, ae::lua_function_table_key);
    ASSERT_TRUE(lua_istable(state, -1));
    lua_pushnil(state);
    EXPECT_EQ(lua_next(state, -2), 0) << "the function table starts empty";
    lua_pop(state, 1);
}

TEST(LuaExecutorTest, IoWriteLogsTheFirstArgumentUnderTheLuaTag) {
    LuaExecutor executor;
    const struct {
        const char* call;
        const char* logged;
    } cases[] = {{"io.write('first', 'second')", "first\n"}, {"io.write()", "\n"}, {"io.write(5)", "5\n"},
                 {"io.write({})", "\n"}};
    // Only the first argument is logged, followed by a newline: a number is turned into text,
    // while no argument or a table logs just the newline.
    for (const auto& c : cases) {
        ae::test::LogCapture log;
        ASSERT_TRUE(executor.do_string(c.call));
        auto lines = log.matching("(lua_executor:");
        ASSERT_EQ(lines.size(), 1u) << c.call;
        EXPECT_EQ(lines[0].tag, "[Lua]");
        const std::string& text = lines[0].text;
        // The message itself is the text after the first ":) "; the part before it holds the
        // "(lua_executor:" prefix matched above.
        EXPECT_EQ(text.substr(text.find(":) ") + 3), c.logged) << c.call;
        EXPECT_FALSE(log.contains("second"));
    }
}

TEST(LuaExecutorTest, FailuresAreLoggedAndTheStateStaysUsable) {
    LuaExecutor executor;
    ae::test::TempDir dir;
    std::string broken = dir.write_file("broken.lua", "x = 1\nlocal = = 2\n");
    {
        ae::test::LogCapture log;
        EXPECT_FALSE(executor.do_file(""));
        EXPECT_TRUE(log.contains("empty lua filename"));
    }
    {
        ae::test::LogCapture log;
        EXPECT_FALSE(executor.do_file(broken));
        auto lines = log.matching("Lua Error:");
        ASSERT_EQ(lines.size(), 1u);
        // The syntax error on the second line is reported with the file name and the line number.
        EXPECT_NE(lines[0].text.find("broken.lua:2:"), std::string::npos) << lines[0].text;
    }
    {
        ae::test::LogCapture log;
        EXPECT_FALSE(executor.do_file(dir.path() + "/missing.lua"));
        EXPECT_TRUE(log.contains("Lua Error:cannot open"));
    }
    {
        ae::test::LogCapture log;
        EXPECT_FALSE(executor.do_string("y = 2\nerror('boom')"));
        EXPECT_TRUE(log.contains("boom"));
    }
    // What ran before the error stays.
    EXPECT_EQ(eval(executor, "y"), "2");
    // Failed runs leave nothing on the stack, not even the error message.
    EXPECT_EQ(lua_gettop(executor.get_state()), 0);

    // After close the state pointer is null and every later run fails, logging "error lua state"
    // once per attempt.
    executor.close();
    EXPECT_EQ(executor.get_state(), nullptr);
    ae::test::LogCapture log;
    EXPECT_FALSE(executor.do_string("x = 1"));
    EXPECT_FALSE(executor.do_file(broken));
    EXPECT_EQ(log.matching("error lua state").size(), 2u);
}

TEST(LuaExecutorTest, ModulesComeFromTheSearchPathAndNativeModulesAreRefused) {
    ae::test::TempDir dir;
    dir.write_file("scripts/greeting.lua", "return { text = 'hello' }\n");
    dir.write_file("scripts/tools/init.lua", "return { n = 7 }\n");
    dir.write_file("data.dat", "return 'dat'\n");
    // A shared library where the native searchers of a stock interpreter would look for it.
    dir.write_file("native.so", "not really a library");
    dir.write_file("case.lua",
                   "local g = require 'greeting'\n"
                   "local t = require 'tools'\n"
                   "result = g.text .. t.n .. require 'data'\n"
                   "native_ok, native_err = pcall(require, 'native')\n");
    // The search path is resolved against the script folder, not the process's working folder.
    LuaExecutor executor;
    executor.set_script_folder(dir.path());
    ASSERT_TRUE(executor.do_file(dir.path() + "/case.lua"));
    EXPECT_EQ(eval(executor, "result"), "hello7dat");
    EXPECT_EQ(eval(executor, "native_ok"), "false");
    std::string error = eval(executor, "native_err");
    // The refusal must come from the Lua searchers alone; a message naming .so would mean a native
    // searcher had looked at native.so.
    EXPECT_NE(error.find("module 'native' not found"), std::string::npos) << error;
    EXPECT_EQ(error.find(".so"), std::string::npos) << "no native searcher may have looked: " << error;
}

TEST(LuaExecutorTest, TheEnginesOwnRunsTakeSourceTextOnly) {
    ae::test::TempDir dir;
    LuaExecutor executor;
    ASSERT_TRUE(executor.do_string("dump = string.dump(function() return 1 end)"));
    lua_getglobal(executor.get_state(), "dump");
    const std::string dump = lua_tostring(executor.get_state(), -1);
    lua_pop(executor.get_state(), 1);
    // Bytecode from string.dump is written to a file so that both do_string and do_file can be
    // tried with it.
    const std::string compiled = dir.write_file("compiled.lua", dump);
    // A first line starting with '#' is skipped, as before; a precompiled chunk behind it is not.
    const std::string hashed = dir.write_file("hashed.lua", "#!/usr/bin/lua\n" + dump);
    const std::string script = dir.write_file("script.lua", "#!/usr/bin/lua\nran = (ran or 0) + 1");

    ae::test::LogCapture log;
    EXPECT_FALSE(executor.do_string(dump));
    EXPECT_FALSE(executor.do_file(compiled));
    EXPECT_FALSE(executor.do_file(hashed));
    EXPECT_EQ(log.matching("binary chunks are not accepted").size(), 6u) << "a refusal line and the error line each";
    EXPECT_TRUE(executor.do_file(script));
    EXPECT_EQ(eval(executor, "ran"), "1");
}

TEST(LuaExecutorTest, RunawayScriptIsStoppedAndTheStateStaysUsable) {
    // The budget is process-wide for each run kind, so the old value is saved here and restored at
    // the end.
    auto previous = ae::script_instruction_budget(ae::ScriptRun::load);
    ae::set_script_instruction_budget(ae::ScriptRun::load, 2000000);
    LuaExecutor executor;
    ae::test::LogCapture log;
    // An endless loop uses up the 2000000-instruction load budget; the run fails and logs a line
    // containing "without returning".
    EXPECT_FALSE(executor.do_string("while true do end"));
    EXPECT_TRUE(log.contains("without returning"));
    // The budget is per entry: a later entry starts afresh.
    EXPECT_TRUE(executor.do_string("local n = 0 for i = 1, 1000000 do n = n + i end"));
    ae::set_script_instruction_budget(ae::ScriptRun::load, previous);
}

TEST(LuaExecutorTest, EntriesFromSeveralThreadsAreSerialised) {
    LuaExecutor executor;
    // bump reads counter, spins, then writes c + 1, so two threads inside the state at once would
    // lose updates.
    ASSERT_TRUE(executor.do_string("counter = 0 function bump() local c = counter for i = 1, 50 do end counter = c + 1 end"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&executor] {
            for (int i = 0; i < 250; ++i) executor.do_string("bump()");
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads times 250 calls gives 1000 only if each do_string ran alone in the state.
    EXPECT_EQ(eval(executor, "counter"), "1000");
}

TEST(LuaFunctionTableTest, NumbersArePerStateAndOnlyFunctionsAreKept) {
    LuaExecutor first;
    LuaExecutor second;
    lua_State* a = first.get_state();
    lua_State* b = second.get_state();
    lua_pushnumber(a, 3);
    // A number is not kept: the result is -1 and the value stays on the stack.
    EXPECT_EQ(ae::lua_ref_function(a, -1), -1);
    EXPECT_EQ(lua_gettop(a), 1);
    lua_pop(a, 1);

    ASSERT_TRUE(first.do_string("function f() return 'f' end function g() return 'g' end"));
    ASSERT_TRUE(second.do_string("function h() return 'h' end"));
    lua_getglobal(a, "f");
    EXPECT_EQ(ae::lua_ref_function(a, -1), 1);
    lua_getglobal(b, "h");
    // Index 1 is an absolute stack index and names the same function that -1 would.
    EXPECT_EQ(ae::lua_ref_function(b, 1), 1) << "a newer state numbers from 1 without disturbing the older";
    lua_getglobal(a, "g");
    EXPECT_EQ(ae::lua_ref_function(a, -1), 2) << "the older state keeps counting its own numbers";
    // Keeping a function leaves it on the stack, so a still holds f and g afterwards.
    EXPECT_EQ(lua_gettop(a), 2);
    lua_settop(a, 0);
    lua_settop(b, 0);

    for (auto [number, expected] : {std::pair{1, "f"}, std::pair{2, "g"}}) {
        ae::push_lua_ref_function(a, number);
        ASSERT_EQ(lua_pcall(a, 0, 1, 0), 0);
        EXPECT_STREQ(lua_tostring(a, -1), expected);
        lua_pop(a, 1);
    }
    // A number that was never given out pushes nil.
    ae::push_lua_ref_function(a, 3);
    EXPECT_TRUE(lua_isnil(a, -1));
    lua_pop(a, 1);
}

}  // namespace
