/*
 * Tests the ArBridge singleton. It covers the message serial counter, and sends that reach the
 * observer and then the port. It also covers handlers registered by type (type 0 receives all
 * types), removals and registrations made during a dispatch, and one-shot response handlers.
 * Further cases cover the interruption predicate, port calls made with no port, and concurrent
 * dispatch. FakePort records everything that reaches the platform side and runs runnables inline.
 * Each test starts and ends with destroy_instance, so counters restart at 1 and no handler or port
 * carries over.
 */
#include "engine/base/bridge/ar_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

using ae::ArBridge;
using ae::MapData;

// One send as the port saw it.
struct Sent {
    int type;
    int msg_id;
    int response_id;
};

// on_send lets a test act from inside send_message, for example by dispatching a reply
// synchronously.
class FakePort : public ae::ArBridgeInterface {
public:
    void send_message(int type, int msg_id, const MapData&, int response_id) override {
        sent.push_back({type, msg_id, response_id});
        if (on_send) on_send(type, msg_id);
    }
    void update_video_frame(const std::string& path, int frame, const std::string&, const std::string&) override {
        video.push_back(path + ":" + std::to_string(frame));
    }
    void update_webview_frame(int texture, int) override { webview.push_back(texture); }
    void on_interaction_finish(float x, float, float) override { interaction.push_back(x); }
    // Both executors run the runnable at once on the calling thread.
    void execute_on_gl_resload_thread(std::shared_ptr<ae::Runnable> runnable) override { runnable->run(); }
    void execute_on_gl_main_thread(std::shared_ptr<ae::Runnable> runnable) override { runnable->run(); }

    std::vector<Sent> sent;
    std::vector<std::string> video;
    std::vector<int> webview;
    std::vector<float> interaction;
    std::function<void(int, int)> on_send;
};

class ArBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { ArBridge::destroy_instance(); }
    void TearDown() override { ArBridge::destroy_instance(); }
    ArBridge& bridge() { return *ArBridge::get_instance(); }
};

TEST_F(ArBridgeTest, IsOneInstance) { EXPECT_EQ(ArBridge::get_instance(), ArBridge::get_instance()); }

// Serials run 1..9999 and then wrap to 0. Send 9999 gets 9999 and send 10000 gets 0.
TEST_F(ArBridgeTest, SerialsRunFromOneAndWrapToZero) {
    std::vector<int> serials;
    bridge().set_send_message_observer([&](int, int msg_id, const MapData&, int) { serials.push_back(msg_id); });
    for (int i = 0; i < 10000; ++i) bridge().send_message(1, MapData());
    ASSERT_EQ(serials.size(), 10000u);
    EXPECT_EQ(serials.front(), 1);
    EXPECT_EQ(serials[9998], 9999);
    EXPECT_EQ(serials.back(), 0);
    // get_message_id shares the counter.
    EXPECT_EQ(bridge().get_message_id(), 1);
    bridge().send_message(1, MapData());
    EXPECT_EQ(serials.back(), 2);
}

TEST_F(ArBridgeTest, ObserverThenPortReceiveEachSend) {
    FakePort port;
    std::vector<Sent> observed;
    bridge().set_send_message_observer(
        [&](int type, int msg_id, const MapData&, int response_id) { observed.push_back({type, msg_id, response_id}); });
    // No port is set yet, so this send reaches only the observer.
    bridge().send_message(6, MapData());
    bridge().set_bridge_interface(&port);
    // A reply takes a new serial (2) and carries 42 as its response id.
    bridge().reply_message(8, MapData(), 42);
    bridge().send_response_message(9, 500, MapData(), 77);
    bridge().set_send_message_observer(nullptr);
    // With the observer cleared, the port still receives this send, with serial 3, since 500 did
    // not advance the counter.
    bridge().send_message(10, MapData());

    ASSERT_EQ(observed.size(), 3u);
    EXPECT_EQ(observed[0].msg_id, 1);
    EXPECT_EQ(observed[0].response_id, -1);
    EXPECT_EQ(observed[1].msg_id, 2);
    EXPECT_EQ(observed[1].response_id, 42);
    EXPECT_EQ(observed[2].msg_id, 500);  // no counter advance
    ASSERT_EQ(port.sent.size(), 3u);
    EXPECT_EQ(port.sent[0].type, 8);
    EXPECT_EQ(port.sent[2].type, 10);
    EXPECT_EQ(port.sent[2].msg_id, 3);
}

// Type 101 reaches the typed handler and the type-0 handler. Type 102 reaches only the type-0
// handler.
TEST_F(ArBridgeTest, HandlersMatchTypeAndTypeZeroMatchesAll) {
    std::vector<int> typed, all;
    bridge().register_msg_handler(101, [&](int type, int, const MapData&) { typed.push_back(type); });
    bridge().register_msg_handler(0, [&](int type, int, const MapData&) { all.push_back(type); });
    bridge().dispatch_message(101, 1, MapData(), -1);
    bridge().dispatch_message(102, 2, MapData(), 5);
    EXPECT_EQ(typed, std::vector<int>({101}));
    EXPECT_EQ(all, std::vector<int>({101, 102}));
}

TEST_F(ArBridgeTest, HandlerIdsCycleAndRemovalTakesEveryMatch) {
    int calls = 0;
    auto handler = [&](int, int, const MapData&) { ++calls; };
    // Handler ids cycle like serials. Ids 1 to 9999 are handed out, then 0, then 1 again, so two
    // handlers share id 1.
    EXPECT_EQ(bridge().register_msg_handler(1, handler), 1);
    for (int i = 2; i < 10000; ++i) bridge().register_msg_handler(2, handler);
    EXPECT_EQ(bridge().register_msg_handler(1, handler), 0);
    EXPECT_EQ(bridge().register_msg_handler(1, handler), 1);  // shares id 1 with the first
    // Removal takes every handler with id 1, leaving the type-1 handler with id 0.
    bridge().remove_msg_handler(1);
    bridge().dispatch_message(1, 0, MapData(), -1);
    EXPECT_EQ(calls, 1);  // only the handler with id 0 is left for type 1
}

// A handler removed during a dispatch is not called later in that same dispatch. So "victim",
// removed by "killer" before its turn, is skipped. On the next dispatch "self" is gone too.
TEST_F(ArBridgeTest, RemovalDuringDispatchIsDeferredAndSafe) {
    std::vector<std::string> calls;
    int self_id = -1;
    int victim_id = -1;
    self_id = bridge().register_msg_handler(3, [&](int, int, const MapData&) {
        calls.push_back("self");
        bridge().remove_msg_handler(self_id);
    });
    bridge().register_msg_handler(3, [&](int, int, const MapData&) {
        calls.push_back("killer");
        bridge().remove_msg_handler(victim_id);
    });
    victim_id = bridge().register_msg_handler(3, [&](int, int, const MapData&) { calls.push_back("victim"); });

    bridge().dispatch_message(3, 1, MapData(), -1);
    EXPECT_EQ(calls, std::vector<std::string>({"self", "killer"}));
    calls.clear();
    bridge().dispatch_message(3, 2, MapData(), -1);
    EXPECT_EQ(calls, std::vector<std::string>({"killer"}));
}

// A handler registered during a dispatch is called in that dispatch. The `registered` guard keeps
// the first handler from adding another on each call.
TEST_F(ArBridgeTest, HandlerRegisteredDuringDispatchSeesThatMessage) {
    int late_calls = 0;
    bool registered = false;
    bridge().register_msg_handler(4, [&](int, int, const MapData&) {
        if (registered) return;
        registered = true;
        bridge().register_msg_handler(4, [&](int, int, const MapData&) { ++late_calls; });
    });
    bridge().dispatch_message(4, 1, MapData(), -1);
    EXPECT_EQ(late_calls, 1);
}

// More handlers than a dispatch takes at once: order, removals by an earlier handler and handlers
// registered during the dispatch hold across the whole list.
TEST_F(ArBridgeTest, LongHandlerListsKeepOrderRemovalAndLateRegistration) {
    static constexpr int k_count = 40;
    std::vector<int> calls;
    int ids[k_count];
    for (int i = 0; i < k_count; ++i) {
        ids[i] = bridge().register_msg_handler(5, [&calls, &ids, i, this](int, int, const MapData&) {
            calls.push_back(i);
            if (i == 3) bridge().remove_msg_handler(ids[k_count - 2]);
            if (i == k_count - 1) {
                bridge().register_msg_handler(5, [&calls](int, int, const MapData&) { calls.push_back(k_count); });
            }
        });
        bridge().register_msg_handler(6, [&calls](int, int, const MapData&) { calls.push_back(-1); });
    }
    bridge().dispatch_message(5, 1, MapData(), -1);
    std::vector<int> expected;
    for (int i = 0; i <= k_count; ++i) {
        if (i != k_count - 2) expected.push_back(i);
    }
    EXPECT_EQ(calls, expected);
}

// The first nested dispatch calls the inner handler once. After its removal, neither the second
// nested dispatch nor the dispatch after the outer one returns calls it again.
TEST_F(ArBridgeTest, NestedDispatchDefersRemovalToTheOutermost) {
    int inner_calls = 0;
    int inner_id = bridge().register_msg_handler(2, [&](int, int, const MapData&) { ++inner_calls; });
    bridge().register_msg_handler(1, [&](int, int, const MapData&) {
        bridge().dispatch_message(2, 0, MapData(), -1);
        bridge().remove_msg_handler(inner_id);
        bridge().dispatch_message(2, 0, MapData(), -1);
    });
    bridge().dispatch_message(1, 0, MapData(), -1);
    bridge().dispatch_message(2, 0, MapData(), -1);
    EXPECT_EQ(inner_calls, 1);
}

// The request is sent with response id -1. The callback waits for a message of the reply type (7)
// whose response id equals the request's serial.
TEST_F(ArBridgeTest, ResponseCallbackRunsOnceForItsSerial) {
    FakePort port;
    bridge().set_bridge_interface(&port);
    int calls = 0;
    MapData seen;
    bridge().send_message_with_response(5, MapData(), 7, [&](int type, int, const MapData& data) {
        EXPECT_EQ(type, 7);
        seen = data;
        ++calls;
    });
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].type, 5);
    EXPECT_EQ(port.sent[0].response_id, -1);
    const int serial = port.sent[0].msg_id;

    // A wrong serial and a wrong type are both ignored.
    bridge().dispatch_message(7, 100, MapData(), serial + 1);
    bridge().dispatch_message(8, 100, MapData(), serial);
    EXPECT_EQ(calls, 0);
    MapData reply;
    reply.put_string("answer", "yes");
    bridge().dispatch_message(7, 101, reply, serial);
    // The first matching reply consumes the one-shot handler, so this second match finds nothing.
    bridge().dispatch_message(7, 102, reply, serial);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.get_string("answer"), "yes");
}

// A port that answers synchronously inside send_message still finds the one-shot handler.
TEST_F(ArBridgeTest, ReplyDuringTheSendFindsTheHandler) {
    FakePort port;
    // The reply arrives before send_message returns, so calls == 1 shows the handler is in place
    // before the port is called.
    port.on_send = [&](int, int msg_id) { bridge().dispatch_message(7, 1, MapData(), msg_id); };
    bridge().set_bridge_interface(&port);
    int calls = 0;
    bridge().send_message_with_response(5, MapData(), 7, [&](int, int, const MapData&) { ++calls; });
    EXPECT_EQ(calls, 1);
}

// A null callback sends nothing and uses no serial or handler id: both counters still hand out 1.
TEST_F(ArBridgeTest, EmptyResponseCallbackSendsNothing) {
    FakePort port;
    bridge().set_bridge_interface(&port);
    bridge().send_message_with_response(5, MapData(), 7, nullptr);
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(bridge().get_message_id(), 1);
    EXPECT_EQ(bridge().register_msg_handler(1, [](int, int, const MapData&) {}), 1);
}

// set_interrupted_predicate takes a plain function, so the flag lives in a global.
bool g_interrupted = false;
bool interrupted() { return g_interrupted; }

TEST_F(ArBridgeTest, DispatchIsDroppedWhileInterrupted) {
    int calls = 0;
    bridge().register_msg_handler(0, [&](int, int, const MapData&) { ++calls; });
    bridge().set_interrupted_predicate(&interrupted);
    // While the predicate is true, the dispatch is dropped. It is not replayed later, since only
    // the dispatch after clearing the flag counts.
    g_interrupted = true;
    bridge().dispatch_message(1, 0, MapData(), -1);
    EXPECT_EQ(calls, 0);
    g_interrupted = false;
    bridge().dispatch_message(1, 0, MapData(), -1);
    EXPECT_EQ(calls, 1);
}

// A throwing handler still ends the dispatch, so later removals are not stuck in deferral.
TEST_F(ArBridgeTest, ThrowingHandlerEndsTheDispatch) {
    int calls = 0;
    const int id = bridge().register_msg_handler(1, [&](int, int, const MapData&) {
        ++calls;
        throw std::runtime_error("handler failed");
    });
    // The exception leaves the dispatch. The removal that follows then takes effect at once, so
    // the next dispatch calls nothing.
    EXPECT_THROW(bridge().dispatch_message(1, 0, MapData(), -1), std::runtime_error);
    bridge().remove_msg_handler(id);
    bridge().dispatch_message(1, 0, MapData(), -1);
    EXPECT_EQ(calls, 1);
}

TEST_F(ArBridgeTest, PortCallsAreDroppedWithoutAPort) {
    bool ran = false;
    auto runnable = std::make_shared<ae::FunctionRunnable>([&] { ran = true; });
    // With no port, both runnables are dropped unrun, and update_webview_frame still returns true.
    bridge().execute_on_gl_main_thread(runnable);
    bridge().execute_on_gl_resload_thread(runnable);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(bridge().update_webview_frame(1, 2));

    FakePort port;
    bridge().set_bridge_interface(&port);
    std::vector<std::string> observed;
    bridge().set_video_frame_observer([&](const std::string& path, int, const std::string&, const std::string&) {
        observed.push_back(path);
    });
    // The video observer receives the path, and the port receives path and frame.
    bridge().update_video_frame("video.mp4", 3, "k", "e");
    EXPECT_TRUE(bridge().update_webview_frame(9, 2));
    bridge().on_interaction_finish(1.5f, 0, 0);
    bridge().execute_on_gl_main_thread(runnable);
    EXPECT_TRUE(ran);
    EXPECT_EQ(observed, std::vector<std::string>({"video.mp4"}));
    EXPECT_EQ(port.video, std::vector<std::string>({"video.mp4:3"}));
    EXPECT_EQ(port.webview, std::vector<int>({9}));
    EXPECT_EQ(port.interaction, std::vector<float>({1.5f}));
}

TEST_F(ArBridgeTest, RemovalLogsPerRecordWalked) {
    register_defalut_log_module();
    g_log_level_switch[LEVEL_INFO] = 1;
    ae::test::LogCapture capture;
    bridge().register_msg_handler(1, [](int, int, const MapData&) {});
    bridge().register_msg_handler(1, [](int, int, const MapData&) {});
    // Removing an id that no record has still walks the list and logs once for each of the two
    // records.
    bridge().remove_msg_handler(1234);
    EXPECT_EQ(capture.matching("armsg remove iterate").size(), 2u);
    register_defalut_log_module();
}

// Two threads dispatch while a third registers and removes handlers; every dispatch reaches the
// steady handler exactly once. Run under ThreadSanitizer this must be clean.
TEST_F(ArBridgeTest, ConcurrentDispatchFromTwoThreads) {
    std::atomic<int> steady_calls{0};
    // Counts only messages carrying n >= 0. The dispatchers send n = 1, so each of their 4000
    // dispatches must count exactly once.
    bridge().register_msg_handler(1902, [&](int, int, const MapData& data) {
        if (data.get_int_or("n", -1) >= 0) steady_calls.fetch_add(1);
    });
    constexpr int k_per_thread = 2000;
    auto dispatcher = [&] {
        MapData data;
        data.put_int("n", 1);
        for (int i = 0; i < k_per_thread; ++i) bridge().dispatch_message(1902, i, data, -1);
    };
    std::atomic<bool> done{false};
    // Capped below 9999 registrations: a wrapped id would equal the steady handler's and remove it.
    std::thread churn([&] {
        // Registers, removes and sends alongside the dispatchers. It stops at 5000 rounds or once
        // both dispatchers are done.
        for (int i = 0; i < 5000 && !done.load(); ++i) {
            const int id = bridge().register_msg_handler(1902, [](int, int, const MapData&) {});
            bridge().remove_msg_handler(id);
            bridge().send_message(1901, MapData());
        }
    });
    std::thread a(dispatcher), b(dispatcher);
    a.join();
    b.join();
    done = true;
    churn.join();
    EXPECT_EQ(steady_calls.load(), 2 * k_per_thread);
}

TEST(FunctionRunnableTest, RunsUntilCancelled) {
    int runs = 0;
    ae::FunctionRunnable runnable([&] { ++runs; });
    runnable.run();
    runnable.cancel();
    // After cancel, run does nothing, so `runs` stays 1.
    runnable.run();
    EXPECT_EQ(runs, 1);
    ae::FunctionRunnable empty(nullptr);
    // A runnable built from nullptr throws std::bad_function_call when run, as calling an empty
    // std::function does.
    EXPECT_THROW(empty.run(), std::bad_function_call);
}

}  // namespace
