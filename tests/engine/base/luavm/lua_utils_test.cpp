/*
 * Tests LuaUtils delayed script calls, which run a named global or a referenced function on
 * TimerManager timers during a later update. It also tests the platform message that schedules
 * such calls and the download request and reply path. The fixture's script host returns whatever
 * `vm` holds at the moment of the call, so reassigning `vm` mid-test stands for loading a new
 * case. Teardown cancels all delayed calls, ticks the timers and only then clears the host, so no
 * pending call reaches a later test.
 */
#include "engine/base/luavm/lua_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/luavm/script_host.h"
#include "engine/base/utils/timer_manager.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace {

class LuaUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ae::set_script_host({[this] { return vm.get(); }, nullptr});
        // ping records how many arguments it got, and with_table records t.key or 'none' when no
        // table arrives.
        ASSERT_TRUE(vm->do_string("calls = {}\n"
                                  "function ping(...) calls[#calls + 1] = select('#', ...) end\n"
                                  "function with_table(t) calls[#calls + 1] = t and t.key or 'none' end\n"));
    }
    void TearDown() override {
        ae::LuaUtils::cancel_all_delay_function_calls();
        ae::TimerManager::get_instance()->update();
        ae::set_script_host({});
    }

    std::string eval(const std::string& expression) {
        return ae::test::lua_eval(vm->get_lua_executor()->get_state(), expression);
    }
    // Takes a reference to the global function with lua_ref_function and returns its number, which
    // is what call_function_after_delay_by_func accepts.
    int keep(const char* global) {
        lua_State* state = vm->get_lua_executor()->get_state();
        lua_getglobal(state, global);
        int number = ae::lua_ref_function(state, -1);
        lua_pop(state, 1);
        return number;
    }
    // Sleeps, then runs one update, so a timer fires only if its delay has passed by the time of
    // that update.
    static void tick_after(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ae::TimerManager::get_instance()->update();
    }

    std::unique_ptr<ae::ARScriptVM> vm = std::make_unique<ae::ARScriptVM>();
};

TEST_F(LuaUtilsTest, DelayedCallsByNameRunAtOnceOrOnTheFirstTickAfterTheDelay) {
    // An empty name is refused with -1. A delay of 0 also returns -1, because the call runs at
    // once and no timer is kept.
    EXPECT_EQ(ae::LuaUtils::call_function_after_delay(0, ""), -1);
    EXPECT_EQ(ae::LuaUtils::call_function_after_delay(0, "ping"), -1);
    EXPECT_EQ(eval("#calls"), "1") << "a delay of 0 calls before returning";

    // A real timer gets an id of 0 or more. The immediate update does nothing because 200 ms have
    // not passed.
    int id = ae::LuaUtils::call_function_after_delay(200, "ping");
    EXPECT_GE(id, 0);
    ae::TimerManager::get_instance()->update();
    EXPECT_EQ(eval("#calls"), "1");
    tick_after(250);
    EXPECT_EQ(eval("#calls"), "2");
    EXPECT_EQ(eval("calls[2]"), "0") << "called with no arguments";
    tick_after(0);
    EXPECT_EQ(eval("#calls"), "2") << "fires once";
    ae::LuaUtils::cancel_delay_function_call(id);  // already fired: nothing
}

// A case loaded over another replaces the case VM while the old case's timers still run; a
// function number of the old VM must not be looked up in the new one, where it means another
// function.
TEST_F(LuaUtilsTest, DelayedCallsByFunctionDieWithTheCaseVmTheyWereMadeFor) {
    // Scheduled with the old VM's reference number. The next lines replace the VM before the call
    // fires.
    ae::LuaUtils::call_function_after_delay_by_func(5, keep("ping"), nullptr);
    vm = std::make_unique<ae::ARScriptVM>();
    ASSERT_TRUE(vm->do_string("calls = {}\n"
                              "function ping() calls[#calls + 1] = 'new' end\n"));
    const int number = keep("ping");  // the number the old VM's function had
    tick_after(20);
    EXPECT_EQ(eval("#calls"), "0");

    // The same number scheduled after the swap belongs to the new VM and runs there.
    ae::LuaUtils::call_function_after_delay_by_func(5, number, nullptr);
    tick_after(20);
    EXPECT_EQ(eval("table.concat(calls, ',')"), "new") << "the new VM's own calls still run";
}

TEST_F(LuaUtilsTest, DelayedCallsByFunctionPassTheParameterMap) {
    int with_table = keep("with_table");
    // A reference of -1 is refused. In the next line a delay of 0 calls at once and returns -1.
    EXPECT_EQ(ae::LuaUtils::call_function_after_delay_by_func(0, -1, nullptr), -1);
    ae::MapData parameter;
    parameter.put_string("key", "value");
    EXPECT_EQ(ae::LuaUtils::call_function_after_delay_by_func(0, with_table, &parameter), -1);
    EXPECT_GE(ae::LuaUtils::call_function_after_delay_by_func(10, with_table, &parameter), 0);
    EXPECT_GE(ae::LuaUtils::call_function_after_delay_by_func(10, with_table, nullptr), 0);
    // The change comes after scheduling. The expected "value,value,none" shows that the delayed
    // call still got "value", so the parameter is taken when the call is scheduled.
    parameter.put_string("key", "changed after scheduling");
    tick_after(20);
    EXPECT_EQ(eval("table.concat(calls, ',')"), "value,value,none");
}

TEST_F(LuaUtilsTest, CancelPauseAndResumeWorkByTimerId) {
    int cancelled = ae::LuaUtils::call_function_after_delay(10, "ping");
    int paused = ae::LuaUtils::call_function_after_delay(100, "ping");
    // Cancelling twice and cancelling a negative id do nothing.
    ae::LuaUtils::cancel_delay_function_call(cancelled);
    ae::LuaUtils::cancel_delay_function_call(cancelled);
    ae::LuaUtils::cancel_delay_function_call(-5);
    // The paused timer does not fire during the 20 ms tick. After it is resumed, it fires once
    // within the following 120 ms.
    ae::LuaUtils::pause_delay_function_call(paused);
    tick_after(20);
    EXPECT_EQ(eval("#calls"), "0");
    ae::LuaUtils::resume_delay_function_call(paused);
    tick_after(120);
    EXPECT_EQ(eval("#calls"), "1");

    ae::LuaUtils::call_function_after_delay(10, "ping");
    ae::LuaUtils::call_function_after_delay_by_func(10, keep("ping"), nullptr);
    // cancel_all drops calls by name and by function alike, so the count stays at 1.
    ae::LuaUtils::cancel_all_delay_function_calls();
    tick_after(20);
    EXPECT_EQ(eval("#calls"), "1");
}

// Case scripts schedule and cancel on the IO thread during a load while the render thread ticks.
TEST_F(LuaUtilsTest, CallsScheduledAndCancelledOnAnotherThreadWhileTicksRunFireOnceOrNever) {
    constexpr int kCalls = 2000;
    std::atomic<bool> scheduled{false};
    // For each of 2000 rounds, the io thread schedules a 1 ms call and a 60 s call, and cancels
    // the 60 s call at once. Meanwhile the main thread keeps updating the timers.
    std::thread io([&scheduled] {
        for (int i = 0; i < kCalls; ++i) {
            ae::LuaUtils::call_function_after_delay(1, "ping");
            // Far enough out that only the cancellation can end it.
            ae::LuaUtils::cancel_delay_function_call(ae::LuaUtils::call_function_after_delay(60000, "ping"));
        }
        scheduled = true;
    });
    while (!scheduled) ae::TimerManager::get_instance()->update();
    io.join();
    tick_after(5);
    // Each of the 2000 short calls fires exactly once and no cancelled call fires, so the count is
    // exactly kCalls.
    EXPECT_EQ(eval("#calls"), std::to_string(kCalls));
}

TEST_F(LuaUtilsTest, FiredCallsFindTheCaseVmOfTheMomentOrNone) {
    ae::LuaUtils::call_function_after_delay(5, "ping");
    ae::LuaUtils::call_function_after_delay(5, "ping");
    // The first VM is gone when the timers fire; the call goes to whatever VM is current then.
    vm = std::make_unique<ae::ARScriptVM>();
    ASSERT_TRUE(vm->do_string("calls = {} function ping() calls[#calls + 1] = 'new' end"));
    tick_after(10);
    EXPECT_EQ(eval("table.concat(calls, ',')"), "new,new");

    ae::LuaUtils::call_function_after_delay(5, "ping");
    // With no host there is no handler when the timer fires, so the call is dropped with a log.
    ae::set_script_host({});
    ae::test::LogCapture log;
    tick_after(10);
    EXPECT_TRUE(log.contains("lua_handler is nullptr!"));
}

TEST_F(LuaUtilsTest, PlatformMessageSchedulesADelayedCallByName) {
    // Registers a bridge handler for message 3001. It is removed at the end because ArBridge is a
    // single shared instance.
    int handler_id = ae::LuaUtils::register_delayed_call_message_handler();
    ae::MapData now;
    now.put_string("func_name", "ping");
    // With no "delay" key, the named function is called during dispatch.
    ae::ArBridge::get_instance()->dispatch_message(3001, 1, now, -1);
    EXPECT_EQ(eval("#calls"), "1");
    ae::MapData later;
    later.put_string("func_name", "ping");
    later.put_int("delay", 10);
    ae::ArBridge::get_instance()->dispatch_message(3001, 2, later, -1);
    // A map without "func_name" schedules nothing.
    ae::ArBridge::get_instance()->dispatch_message(3001, 3, ae::MapData(), -1);
    EXPECT_EQ(eval("#calls"), "1");
    tick_after(20);
    EXPECT_EQ(eval("#calls"), "2");
    ae::ArBridge::get_instance()->remove_msg_handler(handler_id);
}

TEST_F(LuaUtilsTest, DownloadsCallTheScriptsHandlesWithProgressAndResult) {
    ASSERT_TRUE(vm->do_string("function on_result(code) calls[#calls + 1] = 'result ' .. code end\n"
                              "function on_progress(p) calls[#calls + 1] = 'progress ' .. p end\n"));
    int result = vm->get_lua_handler()->register_handle("on_result");
    int progress = vm->get_lua_handler()->register_handle("on_progress");
    std::vector<ae::MapData> requests;
    // Download requests go out as message 5001, and the observer copies them before the bridge
    // sends them on.
    ae::ArBridge::get_instance()->set_send_message_observer([&requests](int type, int, const ae::MapData& data, int) {
        if (type == 5001) requests.push_back(data);
    });
    ae::LuaUtils::download("https://example.invalid/a.zip", result, progress);
    ae::LuaUtils::download("https://example.invalid/b.zip", result, 0);
    ae::ArBridge::get_instance()->set_send_message_observer(nullptr);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(*requests[0].get_int("need_progress"), 1);
    // requests[1] was sent with progress handle 0, so its need_progress is 0.
    EXPECT_EQ(*requests[1].get_int("need_progress"), 0) << "progress handle 0 asks for no progress";

    // Builds a reply that echoes the request's request_id. 5002 carries progress and 5003 carries
    // the result code, and each is routed to the handle of that request.
    auto reply = [](int type, const ae::MapData& request, const char* key, int value) {
        ae::MapData payload;
        payload.put_string("request_id", request.get_string("request_id"));
        payload.put_int(key, value);
        ae::ArBridge::get_instance()->dispatch_message(type, 0, payload, -1);
    };
    reply(5002, requests[0], "progress", 40);
    reply(5003, requests[0], "ret", 0);
    reply(5003, requests[1], "ret", 7);
    EXPECT_EQ(eval("table.concat(calls, ',')"), "progress 40,result 0,result 7");
}

}  // namespace
