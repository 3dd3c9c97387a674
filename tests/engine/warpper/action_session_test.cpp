// The session base over an executor that records what reaches it, queued on a real entity.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/action_priority_config.h"
#include "engine/animation/base_executor.h"
#include "engine/animation/executor_param.h"
#include "engine/warpper/ar_base_action_session.h"
#include "session_fixture.h"

namespace ae::test {
namespace {

// Writes " call" or " call(held)" for every request, and ends with the result it was given.
class RecordingExecutor : public BaseExecutor {
public:
    // `calls` belongs to the test and must outlive the executor; `result` is what stop reports as
    // the end.
    RecordingExecutor(std::string* calls, int result) : _calls(calls), _end_result(result) {}

    uint32_t setup(std::unique_ptr<ExecutorParam> param) override {
        // The reference is taken before the move, because `param` is empty afterwards while the
        // object it held lives on inside the executor.
        ExecutorParam& record = *param;
        adopt(std::move(param), record.action_info);
        return join_queue();
    }
    void resume(uint32_t id) override {
        // Each mark shows the user-pause flag as it stands when the call arrives, before the base
        // class acts. In the cases, pause arrives already held and resume arrives already
        // released.
        note("resume");
        BaseExecutor::resume(id);
    }
    void pause(uint32_t id) override {
        note("pause");
        BaseExecutor::pause(id);
    }
    void finish(uint32_t id) override {
        note("finish");
        BaseExecutor::finish(id);
    }
    // Reset is only recorded and not passed to the base class.
    void reset(uint32_t id) override { note("reset"); }
    void stop(uint32_t id) override {
        BaseExecutor::stop(id);
        // The end goes out through the completion callback, which the session's constructor points
        // at notify_end.
        notify_completion(id, _end_result);
    }

private:
    void note(const char* call) { *_calls += std::string(" ") + call + (is_user_paused() ? "(held)" : ""); }

    std::string* _calls;
    int _end_result;
};

// A session whose executor reports straight to it, as a controller would after finding it.
class TestSession : public ARBaseActionSession {
public:
    TestSession(const std::string& host, std::string* calls, int result = 0, int forward = k_wait_forward) {
        set_host_name(host);
        // With no string for the calls, the session gets no executor; groups and the strategy and
        // jump tests use this.
        if (!calls) return;
        auto executor = std::make_unique<RecordingExecutor>(calls, result);
        // The callback captures `this`, so it relies on the executor not outliving the session
        // that adopts it.
        executor->set_completion_callback([this](unsigned int, InsRunResult end) { notify_end(end); });
        auto param = std::make_unique<ExecutorParam>();
        // Only the forward strategy varies between tests; the newcomer test passes k_cancel_self.
        param->action_info = {k_action_translate, forward, k_can_be_canceled, 0, host, 0};
        adopt_executor(std::move(executor), std::move(param));
    }
};

class ActionSessionTest : public SessionTest {
protected:
    // Has the queue finish the executor; its next pass ends it.
    void end(const ARBaseActionSession& session) {
        // The id is read first, because the end sets session_id back to 0.
        const unsigned int id = session.session_id();
        box->get_executors().finish(id);
        box->get_executors().update(1);
    }
    // Words are split on whitespace; an unknown word matches none of the branches and is ignored.
    void run_ops(TestSession& session, const std::string& ops) {
        std::istringstream words(ops);
        for (std::string op; words >> op;) {
            if (op == "play") session.play();
            if (op == "pause") session.pause();
            if (op == "stop") session.stop();
            if (op == "reset") session.reset();
            if (op == "end") end(session);
        }
    }

    // Every test gets one entity named "box", and sessions hosted on "box" queue their executors
    // there.
    Entity* box = add_box("box");
};

TEST_F(ActionSessionTest, PlayPauseStopAndResetReachTheExecutorAsTheStateAllows) {
    struct Case {
        const char* ops;
        const char* calls;
        bool paused;
        bool held;
        bool invalidated;
    };
    const Case cases[] = {
        {"pause stop reset", "", false, false, false},  // nothing before the first play
        {"play", "", false, false, false},
        {"play pause play", " pause(held) resume", false, false, false},
        {"play play", " resume", false, false, false},  // a running session is resumed again
        {"play pause pause", " pause(held)", true, true, false},
        {"play pause stop", " pause(held) finish(held)", true, true, false},  // the end follows from the executor
        {"play reset", " reset", false, false, false},
        {"play end play pause stop reset", " finish", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        std::string calls;
        TestSession session("box", &calls);
        run_ops(session, c.ops);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(session.is_paused(), c.paused);
        EXPECT_EQ(session.is_invalidated(), c.invalidated);
        // The property is used because it keeps the id after an end clears session_id.
        BaseExecutor* executor = box->get_executor(session.get_property_int("session_id"));
        if (c.invalidated) {
            EXPECT_EQ(executor, nullptr) << "the queue deleted it after the end";
        } else if (session.is_started()) {
            ASSERT_NE(executor, nullptr);
            EXPECT_EQ(executor->is_user_paused(), c.held);
        }
        // Each case drains the box's queue, so the next case starts with no leftover executor.
        box->get_executors().finish_all();
        box->get_executors().update(1);
    }
}

TEST_F(ActionSessionTest, EndResultsReachTheStateHandlerFirstThenTheCompletionHandler) {
    load_vm();
    ASSERT_TRUE(run(R"(
        calls = {}
        function on_state(id, text) calls[#calls + 1] = "state:" .. id .. ":" .. text end
        function on_done(result, id) calls[#calls + 1] = "done:" .. result .. ":" .. id end
    )"));
    const int state_handler = keep_function("on_state");
    const int done_handler = handle("on_done");
    struct Case {
        int result;
        const char* text;
    };
    // 0 maps to finished and 2 to failed; 1 and an unlisted code such as 7 both map to canceled.
    const Case cases[] = {{0, "finished"}, {2, "failed"}, {1, "canceled"}, {7, "canceled"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        std::string calls;
        TestSession session("box", &calls, c.result);
        session.set_state_handler(state_handler);
        session.set_completion_handler(done_handler);
        session.play();
        const unsigned int id = session.session_id();
        ASSERT_NE(id, 0u);
        // The table is cleared after play, so only the calls made by the end are counted.
        ASSERT_TRUE(run("calls = {}"));
        end(session);
        const std::string n = std::to_string(id);
        EXPECT_EQ(global("table.concat(calls, ' ')"),
                  "state:" + n + ":" + c.text + " done:" + std::to_string(c.result) + ":" + n);
        EXPECT_EQ(session.session_id(), 0u);
        EXPECT_EQ(session.get_property_int("session_id"), int(id)) << "the property keeps the id";
        EXPECT_TRUE(session.is_invalidated());
        EXPECT_TRUE(session.get_property_bool("invalidated"));
        // The handler is set again after the end, yet a second notify_end still adds nothing.
        session.set_state_handler(state_handler);
        session.notify_end(InsRunResult(0));
        EXPECT_EQ(global("#calls"), "2") << "an ended session calls no handler again";
    }
}

TEST_F(ActionSessionTest, AGroupEndsOnceAsFinishedWhenItsLastChildEnds) {
    load_vm();
    ASSERT_TRUE(run(R"(
        states = {}
        function on_state(id, text) states[#states + 1] = text end
    )"));
    std::string calls;
    // The group has no executor of its own; its end comes only through the end callback set below.
    TestSession group("box", nullptr);
    // Every child ends with result 1, which the state handler would report as canceled.
    auto first = std::make_unique<TestSession>("box", &calls, 1);
    TestSession second("box", &calls, 1);
    TestSession third("box", &calls, 1);
    for (ARBaseActionSession* child : {static_cast<ARBaseActionSession*>(first.get()),
                                       static_cast<ARBaseActionSession*>(&second), static_cast<ARBaseActionSession*>(&third)}) {
        group.add_child_session(child);
    }
    int group_ends = 0;
    // Forwarding to notify_end stands in for the controller, so the group's state handler hears
    // the end.
    group.set_end_callback([&](unsigned int, InsRunResult result) {
        ++group_ends;
        group.notify_end(result);
    });
    group.set_state_handler(keep_function("on_state"));
    group.play();
    ASSERT_NE(group.session_id(), 0u);
    EXPECT_TRUE(second.is_started());
    first.reset();  // its controller went: the group no longer waits for it
    ASSERT_EQ(group.get_children().size(), 2u);
    end(second);
    // One child is still running, so the group does not end yet.
    EXPECT_EQ(group_ends, 0);
    end(third);
    EXPECT_EQ(group_ends, 1);
    EXPECT_EQ(global("table.concat(states, ' ')"), "finished") << "canceled children still finish the group";
    EXPECT_TRUE(group.is_invalidated());
}

TEST_F(ActionSessionTest, DeletingAGroupLeavesItsChildrenWithoutAParent) {
    std::string calls;
    TestSession child("box", &calls);
    {
        TestSession group("box", nullptr);
        group.add_child_session(&child);
        // The child outlives the group, whose destructor must unlink it.
        group.play();
    }
    EXPECT_EQ(child.get_parent(), nullptr);
    end(child);
    EXPECT_TRUE(child.is_invalidated()) << "its end reaches no deleted parent";
}

TEST_F(ActionSessionTest, AnEndDuringTheFirstPlayFindsTheSession) {
    load_vm();
    ASSERT_TRUE(run("ends = {} function on_done(result, id) ends[#ends + 1] = id end"));
    std::string calls;
    TestSession running("box", &calls);
    running.play();
    // A newcomer that gives way to a running action of its kind is finished while it is queued.
    TestSession newcomer("box", &calls, 0, k_cancel_self);
    newcomer.set_completion_handler(handle("on_done"));
    newcomer.play();
    // The newcomer is ended during its first play, yet the completion handler still receives its
    // id.
    EXPECT_TRUE(newcomer.is_invalidated());
    EXPECT_NE(newcomer.get_property_int("session_id"), 0);
    EXPECT_EQ(global("ends[1]"), std::to_string(newcomer.get_property_int("session_id")));
    newcomer.pause();
    // Pause and stop on the ended newcomer must not reach the running session.
    newcomer.stop();
    EXPECT_FALSE(running.is_invalidated());
}

TEST_F(ActionSessionTest, ARefusedExecutorStaysWithTheSessionAndNeverEnds) {
    std::string calls;
    {
        // No entity is named "ghost", so no queue takes the executor.
        TestSession session("ghost", &calls);
        session.play();
        EXPECT_TRUE(session.is_started());
        EXPECT_EQ(session.session_id(), 0u) << "no entity of that name took it";
        session.play();
        EXPECT_NE(session.session_id(), 0u) << "a later play draws an id again";
        EXPECT_EQ(calls, " resume") << "and asks the executor it still holds to resume";
        EXPECT_FALSE(session.is_invalidated());
    }
    // Left to the sanitizer: the executor and its record went with the session.
}

TEST_F(ActionSessionTest, StrategyNamesGiveTheirCodesAndUnknownNamesTheDefault) {
    TestSession session("box", nullptr);
    struct Case {
        const char* name;
        int forward;
        int backward;
    };
    // Each name belongs to one of the two tables; looking it up in the other table gives 0, as do
    // an empty or unknown name.
    const Case cases[] = {{"wait_forward", 0, 0},      {"cancel_forward", 1, 0},    {"cancel_all_forward", 2, 0},
                          {"cancel_self", 3, 0},       {"wait_all_forward", 4, 0},  {"force_cancel_forward", 5, 0},
                          {"blend_forward", 6, 0},     {"cannot_be_canceled", 0, 1}, {"cancel_backward", 0, 2},
                          {"", 0, 0},                  {"nonsense", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session.forward_strategy(c.name), c.forward);
        EXPECT_EQ(session.backward_strategy(c.name), c.backward);
    }
}

TEST_F(ActionSessionTest, JumpOnTheBaseOnlyLogs) {
    LogCapture log;
    TestSession session("box", nullptr);
    // The base class only logs the jump and passes nothing to an executor.
    session.jump(4);
    EXPECT_TRUE(log.contains("ARBaseActionSession::jump 4"));
}

}  // namespace
}  // namespace ae::test
