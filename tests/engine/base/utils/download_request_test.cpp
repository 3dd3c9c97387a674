/*
 * Tests the download-request registry, which sends DOWNLOAD_MSG_REQUEST messages out through the
 * ArBridge singleton and routes the platform's progress and result replies back to callbacks. The
 * fixture records each outgoing request through the bridge's send observer and fakes replies by
 * dispatching messages through the same bridge, so each test runs the full round trip. Requests
 * are matched by request_id: generated ids come from the Timer id sequence, while chosen ids may
 * be shared by several requests, each withdrawn by its returned ticket. A result is delivered at
 * most once and ends the request. TearDown clears the registry and removes the observer so no
 * state leaks between tests.
 */
#include "engine/base/utils/download_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/utils/timer.h"

namespace {

// One captured outgoing request; need_progress is -1 when the message lacked that key.
struct SentRequest {
    std::string res_path;
    std::string request_id;
    int need_progress;
};

class DownloadRequests : public ::testing::Test {
protected:
    // The observer ignores every message type except the outgoing request, so replies dispatched
    // by reply() are never recorded as requests.
    void SetUp() override {
        ae::ArBridge::get_instance()->set_send_message_observer(
            [this](int type, int, const ae::MapData& data, int) {
                if (type != ae::DOWNLOAD_MSG_REQUEST) return;
                sent.push_back({data.get_string("res_path"), data.get_string("request_id"),
                                data.get_int_or("need_progress", -1)});
            });
    }
    void TearDown() override {
        ae::clear_download_requests();
        ae::ArBridge::get_instance()->set_send_message_observer(nullptr);
    }

    // A reply from the platform, delivered the way platform messages arrive.
    static void reply(int type, const std::string& id, const char* key = nullptr, int value = 0) {
        // The payload always carries request_id and at most one integer field; 77 and -1 only fill
        // the remaining dispatch arguments.
        ae::MapData payload;
        payload.put_string("request_id", id);
        if (key) payload.put_int(key, value);
        ae::ArBridge::get_instance()->dispatch_message(type, 77, payload, -1);
    }

    // Filled synchronously inside start_download_request, so a test can read the id right after
    // starting.
    std::vector<SentRequest> sent;
};

TEST_F(DownloadRequests, ProgressAndResultReachTheCallbacksOnce) {
    std::vector<int> results;
    std::vector<int> progress;
    // Supplying a progress callback sets need_progress to 1 in the outgoing message.
    ae::start_download_request(
        "res/model.glb", [&](int code) { results.push_back(code); }, [&](int p) { progress.push_back(p); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].res_path, "res/model.glb");
    EXPECT_EQ(sent[0].need_progress, 1);
    const std::string id = sent[0].request_id;
    EXPECT_FALSE(id.empty());

    reply(ae::DOWNLOAD_MSG_PROGRESS, id, "progress", 40);
    reply(ae::DOWNLOAD_MSG_PROGRESS, id);  // no "progress": nothing to report
    reply(ae::DOWNLOAD_MSG_PROGRESS, id, "progress", 90);
    EXPECT_EQ(progress, (std::vector<int>{40, 90}));
    EXPECT_TRUE(results.empty());

    // The first result reaches the callback and ends the request, so the second result (5) and the
    // later progress (100) find nothing to call.
    reply(ae::DOWNLOAD_MSG_RESULT, id, "ret", 0);
    reply(ae::DOWNLOAD_MSG_RESULT, id, "ret", 5);
    reply(ae::DOWNLOAD_MSG_PROGRESS, id, "progress", 100);
    EXPECT_EQ(results, (std::vector<int>{0}));
    EXPECT_EQ(progress.size(), 2u);
}

TEST_F(DownloadRequests, WithoutProgressCallbackAndWithoutResultCode) {
    std::vector<int> results;
    // A null progress callback sends need_progress 0, and progress replies are then dropped
    // without touching the result callback.
    ae::start_download_request("a.png", [&](int code) { results.push_back(code); }, nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].need_progress, 0);
    reply(ae::DOWNLOAD_MSG_PROGRESS, sent[0].request_id, "progress", 50);
    EXPECT_TRUE(results.empty());
    // A result that carries no "ret" reports -1.
    reply(ae::DOWNLOAD_MSG_RESULT, sent[0].request_id);
    EXPECT_EQ(results, (std::vector<int>{-1}));
}

TEST_F(DownloadRequests, ResultReachesAScriptFunctionOnce) {
    ae::ARScriptVM vm;
    ASSERT_TRUE(vm.do_string("codes = {} function on_downloaded(code) codes[#codes + 1] = code end"));
    ae::LuaHandler* handler = vm.get_lua_handler();
    // register_handle keeps the Lua function under an integer handle; the C++ callback forwards
    // the code with format "i" (one integer), so the script receives the result the same way a
    // native callback would.
    const int handle = handler->register_handle("on_downloaded");
    ae::start_download_request(
        "res/a.png", [handler, handle](int code) { handler->invoke_handle_with_format(handle, "i", code); },
        nullptr);
    const std::string id = sent.at(0).request_id;
    reply(ae::DOWNLOAD_MSG_RESULT, id, "ret", 7);
    reply(ae::DOWNLOAD_MSG_RESULT, id, "ret", 8);
    // Only the first result, 7, reached the script.
    ASSERT_TRUE(vm.do_string("assert(#codes == 1 and codes[1] == 7)"));
}

TEST_F(DownloadRequests, UnknownMissingAndForeignRepliesAreIgnored) {
    int calls = 0;
    ae::start_download_request("a.png", [&](int) { ++calls; }, [&](int) { ++calls; });
    const std::string id = sent.at(0).request_id;
    // An id that merely extends the real one, an empty id, a payload with no request_id, and a
    // request-type message each reach no callback; on_download_message is also called directly
    // here, bypassing the bridge.
    reply(ae::DOWNLOAD_MSG_RESULT, id + "0", "ret", 0);
    reply(ae::DOWNLOAD_MSG_RESULT, "", "ret", 0);
    ae::MapData no_id;
    no_id.put_int("ret", 0);
    ae::on_download_message(ae::DOWNLOAD_MSG_RESULT, 1, no_id);
    ae::MapData other;
    other.put_string("request_id", id);
    other.put_int("ret", 0);
    ae::on_download_message(ae::DOWNLOAD_MSG_REQUEST, 1, other);
    EXPECT_EQ(calls, 0);
    // None of those replies consumed the real request, so its result still arrives.
    reply(ae::DOWNLOAD_MSG_RESULT, id, "ret", 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(DownloadRequests, ClearedRegistryIgnoresLateReplies) {
    int calls = 0;
    ae::start_download_request("a.png", [&](int) { ++calls; }, [&](int) { ++calls; });
    const std::string id = sent.at(0).request_id;
    // Clearing drops every pending request; replies sent through the bridge and direct calls alike
    // then find no entry.
    ae::clear_download_requests();
    reply(ae::DOWNLOAD_MSG_PROGRESS, id, "progress", 10);
    reply(ae::DOWNLOAD_MSG_RESULT, id, "ret", 0);
    ae::MapData late;
    late.put_string("request_id", id);
    late.put_int("ret", 0);
    ae::on_download_message(ae::DOWNLOAD_MSG_RESULT, 1, late);
    EXPECT_EQ(calls, 0);

    // The next request listens again.
    ae::start_download_request("b.png", [&](int code) { calls += 10 + code; }, nullptr);
    // calls goes from 0 to 10 + 2, showing the new request was registered and delivered after the
    // clear.
    reply(ae::DOWNLOAD_MSG_RESULT, sent.at(1).request_id, "ret", 2);
    EXPECT_EQ(calls, 12);
}

// Generated ids are decimal strings taken from Timer::next_id; drawing one id between the two
// requests makes them differ by 2, so the registry shares that counter with timers.
TEST_F(DownloadRequests, IdsComeFromTheTimerSequence) {
    ae::start_download_request("a", [](int) {}, nullptr);
    ae::Timer::next_id();
    ae::start_download_request("b", [](int) {}, nullptr);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::stoi(sent[1].request_id) - std::stoi(sent[0].request_id), 2);
}

TEST_F(DownloadRequests, CallbacksMayStartAndClearDownloads) {
    int second_result = 0;
    ae::start_download_request(
        "first",
        [&](int) {
            // A result callback may start another request, which is sent and registered while the
            // first result is still being delivered.
            ae::start_download_request("second", [&](int code) { second_result = code; }, nullptr);
        },
        nullptr);
    reply(ae::DOWNLOAD_MSG_RESULT, sent.at(0).request_id, "ret", 0);
    ASSERT_EQ(sent.size(), 2u);
    reply(ae::DOWNLOAD_MSG_RESULT, sent[1].request_id, "ret", 3);
    EXPECT_EQ(second_result, 3);

    bool cleared_from_callback = false;
    ae::start_download_request(
        "third", [&](int) {}, [&](int) {
            // A progress callback may clear the whole registry, its own request included, while
            // its reply is being delivered.
            ae::clear_download_requests();
            cleared_from_callback = true;
        });
    reply(ae::DOWNLOAD_MSG_PROGRESS, sent.at(2).request_id, "progress", 1);
    EXPECT_TRUE(cleared_from_callback);
}

TEST_F(DownloadRequests, RequestsUnderAChosenIdAreWithdrawnOneByOne) {
    std::vector<std::string> heard;
    // record(who) makes a callback that appends who followed by the code, so the order of heard
    // shows which callback fired for which reply.
    auto record = [&heard](const char* who) { return [&heard, who](int code) { heard.push_back(who + std::to_string(code)); }; };
    // start_download_request_with_id sends the chosen id as request_id with an empty res_path and
    // returns a distinct ticket per call, even when two requests share the id; each call still
    // sends its own request message.
    const uint64_t first = ae::start_download_request_with_id("batch3", record("first"), record("first~"));
    const uint64_t second = ae::start_download_request_with_id("batch3", record("second"), nullptr);
    ae::start_download_request("res/a.png", record("script"), nullptr);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].request_id, "batch3");
    EXPECT_EQ(sent[0].res_path, "") << "a chosen id names what to fetch";
    EXPECT_EQ(sent[0].need_progress, 1);
    EXPECT_EQ(sent[1].need_progress, 0);
    EXPECT_NE(first, second);

    // Progress 37 reaches only first's progress callback, since second has none. Once first is
    // withdrawn (repeating the withdraw changes nothing), the shared result reaches only second,
    // and the generated-id request is unaffected.
    reply(ae::DOWNLOAD_MSG_PROGRESS, "batch3", "progress", 37);
    ae::withdraw_download_request(first);
    ae::withdraw_download_request(first);
    reply(ae::DOWNLOAD_MSG_RESULT, "batch3", "ret", 0);
    reply(ae::DOWNLOAD_MSG_RESULT, sent[2].request_id, "ret", 4);
    EXPECT_EQ(heard, (std::vector<std::string>{"first~37", "second0", "script4"}));
}

TEST_F(DownloadRequests, WithdrawingTheOnlyBatchRequestLeavesAScriptsDownloadListened) {
    int calls = 0;
    const uint64_t ticket = ae::start_download_request_with_id("batch1", [&](int) { ++calls; }, nullptr);
    ae::start_download_request("kept", [&](int code) { calls += 10 * code; }, nullptr);
    // Withdrawing the only request under batch1 leaves the generated-id request registered, so its
    // result of 1 adds 10.
    ae::withdraw_download_request(ticket);
    reply(ae::DOWNLOAD_MSG_RESULT, sent.at(1).request_id, "ret", 1);
    EXPECT_EQ(calls, 10) << "the script's download still hears its result";

    // The last request gone, the replies are no longer listened for; a new request listens again.
    ae::withdraw_download_request(ae::start_download_request_with_id("batch2", [&](int) { ++calls; }, nullptr));
    ae::start_download_request_with_id("batch4", [&](int code) { calls += 100 * code; }, nullptr);
    // batch2 was withdrawn right after starting and hears nothing; batch4's result adds 100,
    // giving 10 + 100 = 110.
    reply(ae::DOWNLOAD_MSG_RESULT, "batch2", "ret", 1);
    reply(ae::DOWNLOAD_MSG_RESULT, "batch4", "ret", 1);
    EXPECT_EQ(calls, 110);
}

// The observer here replaces the fixture's and answers each request with result 1 before
// start_download_request returns, so a request must already be registered when its message goes
// out. Two threads issuing 200 requests each must produce all 400 results, which exercises id
// generation and the registry under concurrent use.
TEST_F(DownloadRequests, ConcurrentRequestsWithAnsweringPlatform) {
    // A platform that answers every request at once, on the requesting thread.
    ae::ArBridge::get_instance()->set_send_message_observer([](int type, int, const ae::MapData& data, int) {
        if (type != ae::DOWNLOAD_MSG_REQUEST) return;
        ae::MapData result;
        result.put_string("request_id", data.get_string("request_id"));
        result.put_int("ret", 1);
        ae::ArBridge::get_instance()->dispatch_message(ae::DOWNLOAD_MSG_RESULT, 1, result, -1);
    });
    constexpr int kPerThread = 200;
    std::atomic<int> results{0};
    auto requester = [&results] {
        for (int i = 0; i < kPerThread; ++i) {
            ae::start_download_request("x", [&results](int code) { results += code; }, nullptr);
        }
    };
    std::thread a(requester);
    std::thread b(requester);
    a.join();
    b.join();
    EXPECT_EQ(results.load(), 2 * kPerThread);
}

}  // namespace
