/*
 * Exercises the rigid animation executor by launching a translate motion on the fixture entity
 * "box" and stepping that entity's executor list with explicit millisecond deltas. start_translate
 * builds the motion, sets its repeat count and action info, wraps it in a RigidAnimationParam
 * carrying the chosen id, and launches it with the fixture's completion recorder. The tests then
 * read the box position, the executor state, whether the executor is still listed, and the
 * recorded completions.
 */
#include <gtest/gtest.h>

#include <memory>

#include "action_fixture.h"
#include "engine/animation/action_priority_config.h"
#include "engine/animation/rigid_animation_executor.h"
#include "engine/animation/rigid_animation_param.h"
#include "engine/animation/translate_motion.h"

namespace {

using namespace ae;

class RigidAnimationTest : public test::ActionTest {
protected:
    // A relative translate by (0, 0, 10) over a second on "box".
    uint32_t start_translate(uint32_t id, int32_t repeat_count = 0) {
        auto motion = std::make_unique<TranslateMotion>(glm::vec3(0, 0, 10), nullptr);
        MotionParam& p = motion->get_motion_param();
        p.repeat_count = repeat_count;
        p.action_info = {k_action_translate, k_wait_forward, k_can_be_canceled, 0, "box", 0};
        auto param = std::make_unique<RigidAnimationParam>(std::move(motion));
        param->id = id;
        auto executor = std::make_unique<RigidAnimationExecutor>();
        executor->set_completion_callback(recorder());
        // Returns the id the launch reports, which is 0 when the record is refused.
        return launch_executor(std::move(executor), std::move(param));
    }
    glm::vec3 position() const { return box->get_transform()->position; }

    // The box starts at (1, 0, 0), so the move only changes z and ends at (1, 0, 10).
    Entity* box = add_entity("box", {1, 0, 0});
};

TEST_F(RigidAnimationTest, PlaysItsMotionThenCompletes) {
    ASSERT_EQ(start_translate(7), 7u);
    box->get_executors().update(500);
    // 500 of the 1000 ms is half the move: z = 10 * 0.5 = 5.
    EXPECT_EQ(position(), glm::vec3(1, 0, 5));
    box->get_executors().update(500);
    // The extra 16 ms past the end leaves the box at the end point, not beyond it.
    box->get_executors().update(16);
    EXPECT_EQ(position(), glm::vec3(1, 0, 10));
    EXPECT_EQ(box->get_executor(7)->get_state(), BaseExecutor::k_finished);
    box->get_executors().update(16);
    // A finished executor is still listed for one more update and is gone after it.
    EXPECT_EQ(box->get_executor(7), nullptr);
    EXPECT_EQ(completions, std::vector<std::string>{"7:0"});
}

TEST_F(RigidAnimationTest, APausedExecutorMovesNothing) {
    ASSERT_EQ(start_translate(8), 8u);
    box->get_executors().update(250);
    box->pause_executor(8);
    const glm::vec3 held = position();
    // Paused time is not counted: after resuming, 250 + 250 ms of play gives z = 5, the halfway
    // point.
    box->get_executors().update(500);
    EXPECT_EQ(position(), held);
    box->resume_executor(8);
    box->get_executors().update(250);
    EXPECT_EQ(position(), glm::vec3(1, 0, 5));
}

TEST_F(RigidAnimationTest, EndlessMotionsFinishOnlyWhenTold) {
    ASSERT_EQ(start_translate(9, -1), 9u);
    // 50 frames of 100 ms is five times the motion's length, yet a repeat count of -1 keeps it
    // running.
    for (int frame = 0; frame < 50; ++frame) box->get_executors().update(100);
    EXPECT_EQ(box->get_executor(9)->get_state(), BaseExecutor::k_running);
    box->finish_executor(9);
    box->get_executors().update(100);
    EXPECT_EQ(box->get_executor(9), nullptr);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(RigidAnimationTest, RecordsWithoutAMotionAreRefused) {
    auto param = std::make_unique<RigidAnimationParam>(nullptr);
    param->id = 11;
    EXPECT_EQ(launch_executor(std::make_unique<RigidAnimationExecutor>(), std::move(param)), 0u);
    // A plain ExecutorParam, not a RigidAnimationParam, is refused as well.
    EXPECT_EQ(launch_executor(std::make_unique<RigidAnimationExecutor>(), std::make_unique<ExecutorParam>()), 0u);
}

}  // namespace
