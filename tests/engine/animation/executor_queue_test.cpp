/*
 * Checks the executor queue that launch_executor fills on an entity named "target". It covers how
 * a new action meets older ones under each forward and backward code, when prepared and delayed
 * actions start, and cross-fading. It also covers pausing, refused set-ups, callbacks that change
 * the queue while it is walked, and the timer an executor owns. ProbeExecutor keeps the base
 * class's queue handling, so each state seen here comes from BaseExecutor and the entity's queue.
 * A finished action leaves the queue only at the next update pass, so tests follow finish_executor
 * or finish_all with an update.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "action_fixture.h"
#include "engine/animation/action_priority_config.h"
#include "engine/animation/base_executor.h"
#include "engine/base/utils/timer.h"
#include "engine/base/utils/timer_manager.h"

namespace {

using ae::BaseExecutor;
using ae::Entity;

// An executor that only keeps the base behaviour and reports its completion.
class ProbeExecutor : public BaseExecutor {
public:
    // A null record is refused with 0; otherwise the base class takes the record, and what
    // join_queue answers is what launch_executor returns.
    uint32_t setup(std::unique_ptr<ae::ExecutorParam> param) override {
        if (!param) return 0;
        ae::ExecutorParam* record = param.get();
        // action_info is read through a pointer taken beforehand, since param may already be moved
        // from when the second argument is evaluated.
        adopt(std::move(param), record->action_info);
        return join_queue();
    }
    // Reports a completion on every stop, so the fixture's recorder sees each action that a
    // conflict or a finish ends.
    void stop(uint32_t id) override {
        BaseExecutor::stop(id);
        notify_completion(id, get_result());
    }
    // Sums the milliseconds of the passes that reached it, so a test can tell whether a pass
    // updated it.
    void update(uint32_t id, uint32_t ms) override { updates += ms; }
    uint32_t updates = 0;
};

class ExecutorQueueTest : public ae::test::ActionTest {
protected:
    void SetUp() override { entity = add_entity("target"); }

    // Starts an action on "target" through the public set-up path; returns its id (0 when refused).
    uint32_t start(int32_t type, int32_t forward, int32_t backward, uint64_t delay = 0, float blend_time = 0.0f,
                   uint32_t id = 0) {
        auto executor = std::make_unique<ProbeExecutor>();
        auto param = std::make_unique<ae::ExecutorParam>();
        // Ids count up from 101 unless one is given; next_id then keeps the largest, so later
        // automatic ids follow it.
        param->id = id ? id : ++next_id;
        next_id = std::max(next_id, param->id);
        // In order: type, forward code, backward code, start delay in clock milliseconds, node
        // name and 0.
        param->action_info = {type, forward, backward, delay, "target", 0};
        executor->set_blend_time(blend_time);
        executor->set_completion_callback(recorder());
        return ae::launch_executor(std::move(executor), std::move(param));
    }
    int32_t state_of(uint32_t id) const {
        BaseExecutor* e = entity->get_executor(id);
        return e ? e->get_state() : 0;
    }

    Entity* entity = nullptr;
    uint32_t next_id = 100;
};

}  // namespace

namespace {

using namespace ae;

// One row: the states the new and older action should have right after the insert, and whose
// completions the insert reported.
struct ConflictCase {
    int32_t forward;   // of the new action
    int32_t backward;  // of the older one
    int32_t new_state;  // 0: stopped and deleted inside the insert
    int32_t old_state;
    std::vector<const char*> completed_in_insert;  // "old", "new"
};

// One running action of type 2, then a second of type 2 under each pair of codes.
TEST_F(ExecutorQueueTest, SameTypePairsUnderEveryForwardAndBackwardLogic) {
    constexpr int32_t P = BaseExecutor::k_prepared, R = BaseExecutor::k_running, F = BaseExecutor::k_finished;
    const std::vector<ConflictCase> cases = {
        {k_wait_forward, k_can_be_canceled, P, R, {}},
        {k_wait_forward, k_cannot_be_canceled, P, R, {}},
        {k_wait_forward, k_cancel_backward, 0, R, {"new"}},
        {k_cancel_forward, k_can_be_canceled, R, 0, {"old"}},
        {k_cancel_forward, k_cannot_be_canceled, P, R, {}},
        {k_cancel_forward, k_cancel_backward, 0, R, {"new"}},
        {k_cancel_self, k_can_be_canceled, 0, R, {"new"}},
        {k_cancel_self, k_cannot_be_canceled, 0, R, {"new"}},
        {k_cancel_self, k_cancel_backward, 0, R, {"new"}},
        {k_wait_all_forward, k_can_be_canceled, P, R, {}},
        {k_wait_all_forward, k_cannot_be_canceled, P, R, {}},
        {k_wait_all_forward, k_cancel_backward, 0, R, {"new"}},
        {k_force_cancel_forward, k_can_be_canceled, R, 0, {"old"}},
        {k_force_cancel_forward, k_cannot_be_canceled, R, 0, {"old"}},
        {k_force_cancel_forward, k_cancel_backward, R, 0, {"old"}},
        // With no blend time the older one fades out at once and goes at the next pass.
        {k_blend_forward, k_can_be_canceled, R, F, {}},
        {k_blend_forward, k_cannot_be_canceled, R, F, {}},
        {k_blend_forward, k_cancel_backward, R, F, {}},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "forward " << c.forward << " backward " << c.backward);
        // The older action always gets wait_forward and the new one can_be_canceled, so each row
        // varies only the code under test.
        const uint32_t old_id = start(2, k_wait_forward, c.backward);
        ASSERT_EQ(state_of(old_id), R);
        completions.clear();
        const uint32_t new_id = start(2, c.forward, k_can_be_canceled);
        ASSERT_EQ(new_id, next_id) << "setup answers the id even when the action ended inside it";
        EXPECT_EQ(state_of(new_id), c.new_state);
        EXPECT_EQ(state_of(old_id), c.old_state);
        std::vector<std::string> expected;
        for (const char* who : c.completed_in_insert) {
            // Every completion reported during the insert carries result 0.
            expected.push_back(std::to_string(std::string(who) == "old" ? old_id : new_id) + ":0");
        }
        EXPECT_EQ(completions, expected);
        if (c.forward == k_blend_forward) {
            EXPECT_FLOAT_EQ(entity->get_executor(new_id)->get_weight(), 1.0f);
            EXPECT_FLOAT_EQ(entity->get_executor(old_id)->get_weight(), 0.0f);
        }
        // finish_all followed by update(0) empties the queue, so the next row starts with no type
        // 2 action running.
        entity->get_executors().finish_all();
        entity->get_executors().update(0);
        ASSERT_EQ(entity->get_executors().size(), 0u);
    }
}

TEST_F(ExecutorQueueTest, ActionsOfOtherTypesDoNotConflict) {
    // cancel_self against cancel_backward ends the new action within one type (see the table);
    // across types 2 and 4 both run.
    const uint32_t a = start(2, k_wait_forward, k_cancel_backward);
    const uint32_t b = start(4, k_cancel_self, k_can_be_canceled);
    EXPECT_EQ(state_of(a), BaseExecutor::k_running);
    EXPECT_EQ(state_of(b), BaseExecutor::k_running);
}

TEST_F(ExecutorQueueTest, CancelAllForwardEndsEveryOlderActionOfAnyType) {
    const uint32_t a = start(2, k_wait_forward, k_cannot_be_canceled);
    const uint32_t b = start(4, k_wait_forward, k_cannot_be_canceled);
    // cannot_be_canceled does not protect a and b from this code; they complete in the order they
    // started.
    const uint32_t c = start(6, k_cancel_all_forward, k_can_be_canceled);
    EXPECT_EQ(completions, (std::vector<std::string>{std::to_string(a) + ":0", std::to_string(b) + ":0"}));
    EXPECT_EQ(state_of(c), BaseExecutor::k_running);
    EXPECT_EQ(entity->get_executors().size(), 1u);
}

TEST_F(ExecutorQueueTest, WaitAllForwardWaitsBehindOtherTypesUntilItIsTheOldest) {
    const uint32_t a = start(2, k_wait_forward, k_can_be_canceled);
    const uint32_t b = start(4, k_wait_forward, k_can_be_canceled);
    const uint32_t waiting = start(6, k_wait_all_forward, k_can_be_canceled);
    EXPECT_EQ(state_of(waiting), BaseExecutor::k_prepared);
    // One pass after finishing removes a; b, of another type, still holds the waiting action back.
    entity->finish_executor(a);
    entity->get_executors().update(16);
    EXPECT_EQ(state_of(waiting), BaseExecutor::k_prepared);
    entity->finish_executor(b);
    entity->get_executors().update(16);
    EXPECT_EQ(state_of(waiting), BaseExecutor::k_running);
}

TEST_F(ExecutorQueueTest, TwoPreparedActionsStartTogetherWhenTheRunningOneEnds) {
    const uint32_t a = start(2, k_wait_forward, k_can_be_canceled);
    const uint32_t b = start(2, k_wait_forward, k_can_be_canceled);
    const uint32_t c = start(2, k_wait_forward, k_can_be_canceled);
    // b and c both wait behind a under wait_forward.
    EXPECT_EQ(state_of(b), BaseExecutor::k_prepared);
    EXPECT_EQ(state_of(c), BaseExecutor::k_prepared);
    entity->finish_executor(a);
    entity->get_executors().update(16);
    EXPECT_EQ(state_of(a), 0);
    EXPECT_EQ(state_of(b), BaseExecutor::k_running);
    // c does not wait behind b: both start in the same pass.
    EXPECT_EQ(state_of(c), BaseExecutor::k_running);
}

// Each frame's step is the eased share of the blend time that the frame covers.
TEST_F(ExecutorQueueTest, BlendForwardCrossFadesOverTheNewActionsBlendTime) {
    const uint32_t old_id = start(1, k_wait_forward, k_can_be_canceled);
    const uint32_t new_id = start(1, k_blend_forward, k_can_be_canceled, 0, 0.5f);
    // Ten 25 ms frames are 250 ms, half of the 0.5 s blend, where the eased weights meet at 0.5
    // each.
    for (int frame = 0; frame < 10; ++frame) entity->get_executors().update(25);
    EXPECT_NEAR(entity->get_executor(old_id)->get_weight(), 0.5f, 1e-5f);
    EXPECT_NEAR(entity->get_executor(new_id)->get_weight(), 0.5f, 1e-5f);
    // Another 250 ms completes the blend and finishes the old action; the following pass removes
    // it.
    for (int frame = 0; frame < 10; ++frame) entity->get_executors().update(25);
    EXPECT_EQ(state_of(old_id), BaseExecutor::k_finished);
    entity->get_executors().update(25);
    EXPECT_EQ(state_of(old_id), 0);
    EXPECT_FLOAT_EQ(entity->get_executor(new_id)->get_weight(), 1.0f);
}

TEST_F(ExecutorQueueTest, StartDelayCountsFromTheFirstWaitingFrame) {
    const uint32_t now = start(2, k_wait_forward, k_can_be_canceled);
    EXPECT_EQ(state_of(now), BaseExecutor::k_running) << "delay 0 runs inside setup";
    const uint32_t later = start(4, k_wait_forward, k_can_be_canceled, 500);
    EXPECT_EQ(state_of(later), BaseExecutor::k_waiting);
    entity->pause_executor(later);
    EXPECT_EQ(state_of(later), BaseExecutor::k_waiting) << "pause acts on running actions only";
    // The delay is read from the fixture's clock, so the test moves the clock and runs a pass of
    // the same length: at 499 ms the action still waits, at 500 it starts.
    advance_clock(499);
    entity->get_executors().update(499);
    EXPECT_EQ(state_of(later), BaseExecutor::k_waiting);
    advance_clock(1);
    entity->get_executors().update(1);
    EXPECT_EQ(state_of(later), BaseExecutor::k_running);
    auto* probe = static_cast<ProbeExecutor*>(entity->get_executor(later));
    EXPECT_EQ(probe->updates, 0u) << "the frame that runs it does not update it";
    entity->get_executors().update(16);
    EXPECT_EQ(probe->updates, 16u);
}

TEST_F(ExecutorQueueTest, AnActionPausedByIdSurvivesASubtreeResume) {
    const uint32_t id = start(2, k_wait_forward, k_can_be_canceled);
    entity->pause_executor(id);
    // Pausing and resuming the scene does not resume an action paused by its id; only
    // resume_executor does.
    scene.pause();
    scene.resume();
    EXPECT_EQ(state_of(id), BaseExecutor::k_paused);
    entity->resume_executor(id);
    EXPECT_EQ(state_of(id), BaseExecutor::k_running);
}

TEST_F(ExecutorQueueTest, RefusedIdsAnswerZeroAndStayWithTheirCreator) {
    // An explicit id is used as given.
    const uint32_t first = start(2, k_wait_forward, k_can_be_canceled, 0, 0.0f, 500);
    EXPECT_EQ(first, 500u);
    EXPECT_EQ(start(2, k_wait_forward, k_can_be_canceled, 0, 0.0f, 500), 0u) << "duplicate id";
    auto executor = std::make_unique<ProbeExecutor>();
    auto param = std::make_unique<ExecutorParam>();
    param->action_info.node_name = "target";
    EXPECT_EQ(launch_executor(std::move(executor), std::move(param)), 0u) << "id 0";
    auto nowhere = std::make_unique<ExecutorParam>();
    nowhere->id = 900;
    nowhere->action_info.node_name = "absent";
    // No entity has this node name, so the action has nowhere to go.
    EXPECT_EQ(launch_executor(std::make_unique<ProbeExecutor>(), std::move(nowhere)), 0u);
    EXPECT_EQ(launch_executor(std::make_unique<ProbeExecutor>(), nullptr), 0u);
    // Only the first action, id 500, joined the queue.
    EXPECT_EQ(entity->get_executors().size(), 1u);
}

// A completion callback that starts an action on its own entity and ends another one there while
// the removal pass is walking the queue.
TEST_F(ExecutorQueueTest, CallbacksMayInsertAndFinishOnTheirEntityDuringRemoval) {
    const uint32_t a = start(2, k_wait_forward, k_can_be_canceled);
    const uint32_t b = start(4, k_wait_forward, k_can_be_canceled);
    uint32_t c = 0;
    auto* first = entity->get_executor(a);
    // Replacing a's callback keeps a's own completion out of completions, so the two recorded are
    // b and c, both ended from inside this callback.
    first->set_completion_callback([&](unsigned int, InsRunResult) {
        // Runs during the pass that removes a: c joins the queue while it is walked, and then b
        // and c are finished at once.
        c = start(2, k_wait_forward, k_can_be_canceled);
        entity->finish_executor(b);
        entity->finish_executor(c);
    });
    entity->finish_executor(a);
    entity->get_executors().update(16);
    ASSERT_NE(c, 0u);
    // The second pass removes b and c.
    entity->get_executors().update(16);
    EXPECT_EQ(entity->get_executors().size(), 0u);
    EXPECT_EQ(completions.size(), 2u);
}

TEST_F(ExecutorQueueTest, DestroyingTheEntityDeletesItsActionsWithoutCallbacks) {
    start(2, k_wait_forward, k_can_be_canceled);
    start(2, k_wait_forward, k_can_be_canceled);
    // Neither action reports a completion when its entity is destroyed.
    scene.destroy_entity(entity);
    entity = nullptr;
    EXPECT_TRUE(completions.empty());
}

// The start delay's stopwatch is a timer without a callback, which never ends by itself.
TEST_F(ExecutorQueueTest, AnExecutorsStopwatchEndsWithIt) {
    // Read before the executor is built, so the timer its construction creates is expected to take
    // this id.
    const int stopwatch = Timer::next_id() + 1;
    auto executor = std::make_unique<ProbeExecutor>();
    TimerManager& timers = *TimerManager::get_instance();
    ASSERT_NE(timers.get_timer(stopwatch), nullptr);
    EXPECT_FALSE(timers.get_timer(stopwatch)->is_finished());
    executor.reset();
    // Once the executor is destroyed, the timer is gone after the manager's next update.
    timers.update();
    EXPECT_EQ(timers.get_timer(stopwatch), nullptr);
}

TEST(ActionPriorityConfigTest, StrategyNames) {
    EXPECT_STREQ(forward_strategy_name(1), "cancel_forward");
    EXPECT_STREQ(forward_strategy_name(5), "force_cancel_forward");
    EXPECT_STREQ(forward_strategy_name(6), "wait_forward");
    // A negative forward code reads as wait_forward, and backward code 9 reads as can_be_canceled.
    EXPECT_STREQ(forward_strategy_name(-3), "wait_forward");
    EXPECT_STREQ(backward_strategy_name(2), "cancel_backward");
    EXPECT_STREQ(backward_strategy_name(9), "can_be_canceled");
    EXPECT_EQ(forward_strategy_code("blend_forward"), 6);
    EXPECT_EQ(backward_strategy_code("cannot_be_canceled"), 1);
    // An unknown name gives -1.
    EXPECT_EQ(forward_strategy_code("sideways"), -1);
    ActionPriorityConfig config;
    // A default config holds code 0 on both sides.
    EXPECT_EQ(config.forward_logic, 0);
    EXPECT_EQ(config.backward_logic, 0);
}

}  // namespace
