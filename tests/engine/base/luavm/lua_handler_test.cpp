/*
 * Tests LuaHandler through an ARScriptVM: calls into Lua by registered handle, by global name and
 * by kept function number, with several argument formats. It checks how failures are logged and
 * which of them are sent to the platform, the instruction budget for calls, messages dispatched by
 * the ArBridge singleton, and the serialising of deliveries while VMs come and go on another
 * thread. Messages the handler sends are captured by an observer on ArBridge. The Lua helper
 * record stores each call's arguments as text so the C++ side can compare them.
 */
#include "engine/base/luavm/lua_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace {

// One message captured from ArBridge: its type and a copy of its data.
struct SentMessage {
    int type;
    ae::MapData data;
};

class LuaHandlerTest : public ::testing::Test {
protected:
    // describe sorts a table's keys, so its text does not depend on the order of pairs. fail and
    // not_a_function exist to provoke the two kinds of call failure.
    void SetUp() override {
        // The observer captures this, so TearDown removes it before the fixture is destroyed.
        ae::ArBridge::get_instance()->set_send_message_observer(
            [this](int type, int, const ae::MapData& data, int) { sent.push_back({type, data}); });
        // Every call records its arguments (as type:value texts) in the global `calls`.
        ASSERT_TRUE(vm.do_string(
            "calls = {}\n"
            "function describe(v)\n"
            "  if type(v) == 'table' then\n"
            "    local keys = {}\n"
            "    for k, x in pairs(v) do keys[#keys + 1] = tostring(k) .. '=' .. describe(x) end\n"
            "    table.sort(keys)\n"
            "    return '{' .. table.concat(keys, ',') .. '}'\n"
            "  end\n"
            "  return type(v) .. ':' .. tostring(v)\n"
            "end\n"
            "function record(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do parts[i] = describe((select(i, ...))) end\n"
            "  calls[#calls + 1] = table.concat(parts, ' ')\n"
            "end\n"
            "function fail() error('kaboom') end\n"
            "not_a_function = 5\n"));
    }
    void TearDown() override { ae::ArBridge::get_instance()->set_send_message_observer(nullptr); }

    std::string eval(const std::string& expression) { return ae::test::lua_eval(state(), expression); }
    lua_State* state() { return vm.get_lua_executor()->get_state(); }
    ae::LuaHandler& handler() { return *vm.get_lua_handler(); }
    // Keeps a global function in the function table and returns its number; the function is then
    // popped, because keeping leaves it on the stack.
    int keep(const char* global) {
        lua_getglobal(state(), global);
        int number = ae::lua_ref_function(state(), -1);
        lua_pop(state(), 1);
        return number;
    }

    ae::ARScriptVM vm;
    std::vector<SentMessage> sent;
};

TEST_F(LuaHandlerTest, HandleNumbersCountFromOnePerHandler) {
    // An empty name is refused with -1, and numbers start at 1 in each handler, as the second VM
    // shows.
    EXPECT_EQ(handler().register_handle(""), -1);
    EXPECT_EQ(handler().register_handle("record"), 1);
    EXPECT_EQ(handler().register_handle("fail"), 2);
    EXPECT_EQ(handler().register_handle("record"), 3) << "a name registered twice gets two numbers";
    ae::ARScriptVM other;
    EXPECT_EQ(other.get_lua_handler()->register_handle("record"), 1);
}

TEST_F(LuaHandlerTest, CallsByHandleAndByNamePassTheShortFormat) {
    int handle = handler().register_handle("record");
    // No format passes no arguments, so record stores an empty text.
    handler().invoke_handle(handle);
    // The percent form takes %i, %d and %s. invoke_global_function takes the short form without
    // percent signs, and the trailing '?' in "sid?" adds no argument here.
    handler().invoke_handle_with_format(handle, "%i%d%s", 7, 2.5, "text");
    handler().invoke_global_function("record", "sid?", "a", -3, 0.25);
    handler().invoke_global_function("record");
    EXPECT_EQ(eval("#calls"), "4");
    EXPECT_EQ(eval("calls[1]"), "");
    EXPECT_EQ(eval("calls[2]"), "number:7 number:2.5 string:text");
    EXPECT_EQ(eval("calls[3]"), "string:a number:-3 number:0.25");
    EXPECT_EQ(eval("calls[4]"), "");
    EXPECT_EQ(lua_gettop(state()), 0);
    EXPECT_TRUE(sent.empty());
}

// A handle names a global: a script that defines, redefines or removes the function after the
// handle was made is followed at the next call.
TEST_F(LuaHandlerTest, AHandleCallsWhatTheGlobalNamesAtTheTimeOfTheCall) {
    // The global does not exist yet, but the handle is still given out and only the call fails.
    const int handle = handler().register_handle("later");
    {
        ae::test::LogCapture log;
        handler().invoke_handle(handle);
        // The colon before "later" in these expected texts is a full-width character, so an ASCII
        // colon would not match.
        EXPECT_TRUE(log.contains("lua call function err：later is not a function"));
    }
    ASSERT_TRUE(vm.do_string("function later(n) calls[#calls + 1] = 'first ' .. n end"));
    handler().invoke_handle_with_format(handle, "%i", 1);
    ASSERT_TRUE(vm.do_string("function later(n) calls[#calls + 1] = 'second ' .. n end"));
    handler().invoke_handle_with_format(handle, "%i", 2);
    EXPECT_EQ(eval("table.concat(calls, ',')"), "first 1,second 2");
    EXPECT_EQ(lua_gettop(state()), 0);
}

TEST_F(LuaHandlerTest, CallsByHandleOrNameThatFailAreLoggedAndReported) {
    {
        ae::test::LogCapture log;
        handler().invoke_handle(42);
        EXPECT_TRUE(log.lines().empty()) << "an unknown handle does nothing";
    }
    {
        ae::test::LogCapture log;
        handler().invoke_handle(handler().register_handle("not_a_function"));
        EXPECT_TRUE(log.contains("lua call function err：not_a_function is not a function"));
        // A handle whose global is not a function is only logged; nothing goes to the platform.
        EXPECT_TRUE(sent.empty());
    }
    {
        ae::test::LogCapture log;
        // A Lua error in a call by name is logged with the function name and the message, and one
        // message of type 1903 carrying function_name is sent through the bridge.
        handler().invoke_global_function("fail", "i", 1);
        auto lines = log.matching("functionName=fail, errMsg=");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find("kaboom"), std::string::npos);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, 1903);
        EXPECT_EQ(sent[0].data.get_string("function_name"), "fail");
    }
    EXPECT_EQ(lua_gettop(state()), 0);
    // The state goes on working.
    handler().invoke_global_function("record", "i", 9);
    EXPECT_EQ(eval("calls[1]"), "number:9");
}

TEST_F(LuaHandlerTest, KeptFunctionsTakeEveryKindOfTheTypedFormat) {
    int record = keep("record");
    ae::MapData map;
    map.put_string("k", "v");
    ae::ArrayData strings("string");
    strings.push_string("zero");
    strings.push_string("one");
    int event = 0;
    // i, c, h and l give numbers, b turns an int into a boolean, and d and f give numbers from
    // doubles. A bracketed enum name passes a number, m and a turn MapData and ArrayData into
    // tables, with the array indexed from 0, null gives nil, and a percent sign is skipped.
    const struct {
        const char* what;
        std::function<bool()> call;
        const char* recorded;
    } cases[] = {
        {"is", [&] { return handler().invoke_lua_callback(record, "is", 7, "t"); }, "number:7 string:t"},
        {"bool", [&] { return handler().invoke_lua_callback(record, "bb", 1, 0); }, "boolean:true boolean:false"},
        {"ints", [&] { return handler().invoke_lua_callback(record, "chl", 1, 2, 3); }, "number:1 number:2 number:3"},
        {"doubles", [&] { return handler().invoke_lua_callback(record, "df", 0.5, 1.5); }, "number:0.5 number:1.5"},
        {"enum", [&] { return handler().invoke_lua_callback(record, "[ae::TouchPhase]i", 3, 4); }, "number:3 number:4"},
        {"map", [&] { return handler().invoke_lua_callback(record, "m", &map); }, "{k=string:v}"},
        {"null map", [&] { return handler().invoke_lua_callback(record, "m", nullptr); }, "nil:nil"},
        {"array", [&] { return handler().invoke_lua_callback(record, "a", &strings); }, "{0=string:zero,1=string:one}"},
        {"null array", [&] { return handler().invoke_lua_callback(record, "a", nullptr); }, "nil:nil"},
        {"no format", [&] { return handler().invoke_lua_callback(record, nullptr); }, ""},
        {"skipped %", [&] { return handler().invoke_lua_callback(record, "%i", 5); }, "number:5"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.call()) << c.what;
        EXPECT_EQ(eval("calls[#calls]"), c.recorded) << c.what;
    }
    // A type name in angle brackets pushes userdata, and the p after it does too here.
    ASSERT_TRUE(handler().invoke_lua_callback(record, "<ae::TouchEvent>p", &event, &event));
    EXPECT_EQ(eval("calls[#calls]:match('^userdata:') ~= nil"), "true");
    // tostring of a userdata begins "userdata: ", so describe yields "userdata:userdata: ..." for
    // each argument; the second result of gsub counts 2 such matches, one per argument.
    EXPECT_EQ(eval("select(2, calls[#calls]:gsub('userdata:userdata', ''))"), "2") << eval("calls[#calls]");
    // A null pointer for a named type arrives as nil.
    ASSERT_TRUE(handler().invoke_lua_callback(record, "<ae::TouchEvent>", nullptr));
    EXPECT_EQ(eval("calls[#calls]"), "nil:nil");
    EXPECT_EQ(lua_gettop(state()), 0);
}

TEST_F(LuaHandlerTest, KeptFunctionFailuresReturnFalseAndLeaveTheStackAlone) {
    int record = keep("record");
    int fail = keep("fail");
    ae::test::LogCapture log;
    // -1, the number lua_ref_function gives for a non-function, fails quietly with no log line.
    EXPECT_FALSE(handler().invoke_lua_callback(-1, "i", 1));
    EXPECT_TRUE(log.lines().empty());

    // 99 was never kept, so what gets pushed is not a function and the call fails with that log
    // line.
    EXPECT_FALSE(handler().invoke_lua_callback(99, nullptr));
    EXPECT_TRUE(log.contains("lua call function err: stack top is not a function"));

    // An unknown type in angle brackets stops the call before it is made, so record never runs.
    EXPECT_FALSE(handler().invoke_lua_callback(record, "i<ae::Unknown>", 1, nullptr));
    EXPECT_TRUE(log.contains("Invalid argument type ae::Unknown"));
    EXPECT_EQ(eval("#calls"), "0");

    // An unknown letter is logged with its character code, 120 for 'x', and skipped without taking
    // an argument, so the call goes on with 1 and 2.
    EXPECT_TRUE(handler().invoke_lua_callback(record, "ixi", 1, 2));
    EXPECT_TRUE(log.contains("Invalid argument type '120'."));
    EXPECT_EQ(eval("calls[1]"), "number:1 number:2");

    EXPECT_FALSE(handler().invoke_lua_callback(fail, nullptr));
    EXPECT_TRUE(log.contains("lua call function err：errMsg="));
    EXPECT_TRUE(log.contains("kaboom"));
    EXPECT_TRUE(sent.empty()) << "kept-function failures are not reported to the platform";
    EXPECT_EQ(lua_gettop(state()), 0);
}

TEST_F(LuaHandlerTest, RunawayHandlerIsStoppedAndTheNextCallRuns) {
    auto previous = ae::script_instruction_budget(ae::ScriptRun::call);
    // 1 << 20 is 1048576 instructions per call; the old value is restored before the last call, so
    // that call runs under the usual budget.
    ae::set_script_instruction_budget(ae::ScriptRun::call, 1 << 20);
    ASSERT_TRUE(vm.do_string("function spin() while true do end end function deep() return 1 + deep() end"));
    ae::test::LogCapture log;
    // The endless loop is stopped both by name and as a kept function, giving two "without
    // returning" lines, while deep recursion ends in a stack overflow instead.
    handler().invoke_global_function("spin");
    EXPECT_FALSE(handler().invoke_lua_callback(keep("spin"), nullptr));
    EXPECT_FALSE(handler().invoke_lua_callback(keep("deep"), nullptr));
    EXPECT_EQ(log.matching("without returning").size(), 2u);
    EXPECT_TRUE(log.contains("stack overflow"));
    ae::set_script_instruction_budget(ae::ScriptRun::call, previous);
    handler().invoke_global_function("record", "i", 1);
    EXPECT_EQ(eval("calls[1]"), "number:1");
}

TEST_F(LuaHandlerTest, PlatformMessagesReachTheBridgeFunctionThenTheNativeCallback) {
    ASSERT_TRUE(vm.do_string("function on_sdk(t) record('sdk', t) end function on_native(t) record('native', t) end"));
    handler().register_lua_sdk_bridge("on_sdk");
    // Messages of the type dispatched here go first to the bridge function named above, then to
    // the kept native callback, each with the payload as a table.
    handler().set_native_message_callback(keep("on_native"));
    ae::MapData payload;
    payload.put_string("event", "hello");
    payload.put_int("n", 2);
    ae::ArBridge::get_instance()->dispatch_message(1902, 1, payload, -1);
    EXPECT_EQ(eval("#calls"), "2");
    EXPECT_EQ(eval("calls[1]"), "string:sdk {event=string:hello,n=number:2}");
    EXPECT_EQ(eval("calls[2]"), "string:native {event=string:hello,n=number:2}");

    ae::test::LogCapture log;
    // Registering again replaces the bridge function. This name is not a function, so that
    // delivery is logged, yet the native callback still runs.
    handler().register_lua_sdk_bridge("not_a_function");
    ae::ArBridge::get_instance()->dispatch_message(1902, 2, payload, -1);
    EXPECT_TRUE(log.contains("invoke_handle_sdk_msg_method: err：not_a_function is not a function"));
    EXPECT_EQ(eval("#calls"), "3") << "the native callback still hears of it";
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(lua_gettop(state()), 0);
}

TEST_F(LuaHandlerTest, ScriptTextsRunFromMessagesAndScriptsTalkToThePlatform) {
    ae::MapData run;
    run.put_string("script", "ran = (ran or 0) + 1");
    // The text under "script" in a message of this type runs in the state; a message without that
    // key runs nothing.
    ae::ArBridge::get_instance()->dispatch_message(2001, 1, run, -1);
    EXPECT_EQ(eval("ran"), "1");
    ae::ArBridge::get_instance()->dispatch_message(2001, 2, ae::MapData(), -1);
    EXPECT_EQ(eval("ran"), "1");
    {
        ae::test::LogCapture log;
        handler().run_script_block("error('from platform')");
        EXPECT_TRUE(log.contains("from platform"));
        EXPECT_EQ(lua_gettop(state()), 0);
    }

    ae::MapData out;
    out.put_string("event_name", "case_filter_created");
    // send_message_tosdk passes the map to the bridge as a message of type 1901.
    handler().send_message_tosdk(&out);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 1901);
    EXPECT_EQ(sent[0].data.get_string("event_name"), "case_filter_created");
}

TEST_F(LuaHandlerTest, ADestroyedVmHearsNoMoreMessages) {
    ASSERT_TRUE(vm.do_string("function on_sdk() hits = (hits or 0) + 1 end"));
    handler().register_lua_sdk_bridge("on_sdk");
    auto second = std::make_unique<ae::ARScriptVM>();
    ASSERT_TRUE(second->do_string("function on_sdk() hits = (hits or 0) + 1 end"));
    second->get_lua_handler()->register_lua_sdk_bridge("on_sdk");
    // Destroying the second VM must withdraw its bridge function, so the dispatch reaches only the
    // first VM's on_sdk and hits there is 1.
    second.reset();
    ae::ArBridge::get_instance()->dispatch_message(1902, 1, ae::MapData(), -1);
    EXPECT_EQ(eval("hits"), "1");
}

TEST_F(LuaHandlerTest, DeliveriesFromAnotherThreadAreSerialisedWithCallsOnThisOne) {
    // A read-modify-write that yields between the read and the write, to show a lost update if
    // two threads were ever inside the state together.
    ASSERT_TRUE(vm.do_string("counter = 0\n"
                             "function bump() local c = counter for i = 1, 200 do end counter = c + 1 end\n"));
    handler().register_lua_sdk_bridge("bump");
    constexpr int kEach = 300;
    std::thread data_thread([] {
        for (int i = 0; i < kEach; ++i) ae::ArBridge::get_instance()->dispatch_message(1902, i, ae::MapData(), -1);
    });
    for (int i = 0; i < kEach; ++i) handler().invoke_global_function("bump");
    data_thread.join();
    // 300 deliveries plus 300 direct calls give 600 only if no two bumps overlapped.
    EXPECT_EQ(eval("counter"), std::to_string(2 * kEach));
}

}  // namespace

namespace {

// Passes if nothing crashes: each VM registers a bridge function while the data thread keeps
// dispatching, so deliveries race with VM construction and destruction.
TEST(LuaHandlerLifetimeTest, VmsComeAndGoWhileAnotherThreadDeliversMessages) {
    std::atomic<bool> stop{false};
    std::thread data_thread([&stop] {
        ae::MapData payload;
        payload.put_string("frame", "data");
        while (!stop) ae::ArBridge::get_instance()->dispatch_message(1902, 0, payload, -1);
    });
    for (int i = 0; i < 40; ++i) {
        ae::ARScriptVM vm;
        ASSERT_TRUE(vm.do_string("function on_sdk(t) last = t.frame end"));
        vm.get_lua_handler()->register_lua_sdk_bridge("on_sdk");
        // The pause gives the data thread time to deliver into each live VM before that VM is
        // destroyed.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    data_thread.join();
}

}  // namespace
