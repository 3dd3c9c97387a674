/*
 * Exercises the vertex animation executor, which advances VertexAnimationRecord entries held in
 * groups the test owns, so each record's normalised_frame can be read after every update. start
 * launches an AnimationParam with the given repeat count on the entity "water". state_after runs a
 * number of 20 ms updates and then reads the executor's state, or returns 0 once the executor has
 * been removed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "action_fixture.h"
#include "engine/animation/animation_param.h"
#include "engine/animation/vertex_animation_executor.h"

namespace {

using namespace ae;

class VertexAnimationTest : public test::ActionTest {
protected:
    void SetUp() override { water = add_entity("water"); }

    uint32_t start(VertexAnimationGroups* groups, uint32_t id, int32_t repeat) {
        auto param = std::make_unique<AnimationParam>(repeat, -1, -1, "", 0, 1.0f, 0.0f);
        param->id = id;
        param->action_info.action_type = k_action_vertex;
        param->action_info.node_name = "water";
        return launch_executor(std::make_unique<VertexAnimationExecutor>(groups), std::move(param));
    }
    int32_t state_after(uint32_t id, int updates) {
        for (int i = 0; i < updates; ++i) water->get_executors().update(20);
        BaseExecutor* e = water->get_executor(id);
        // 0 stands for an executor that is no longer listed.
        return e ? e->get_state() : 0;
    }

    Entity* water = nullptr;
};

TEST_F(VertexAnimationTest, WithoutRecordsEveryFrameIsACycle) {
    VertexAnimationGroups groups = {{nullptr}};
    // With a repeat count of 3, the executor still runs after three updates and finishes on the
    // fourth.
    ASSERT_EQ(start(&groups, 3, 3), 3u);
    EXPECT_EQ(state_after(3, 3), BaseExecutor::k_running);
    EXPECT_EQ(state_after(3, 1), BaseExecutor::k_finished);
}

TEST_F(VertexAnimationTest, ARepeatCountOfZeroEndsAtTheFirstFrame) {
    VertexAnimationGroups groups = {{nullptr}};
    ASSERT_EQ(start(&groups, 4, 0), 4u);
    // A repeat count of 0 finishes on the very first update.
    EXPECT_EQ(state_after(4, 1), BaseExecutor::k_finished);
}

// 20 ms frames step the shared time by 1000 / 20 = 50; four frames of 40 make a total of 160.
TEST_F(VertexAnimationTest, RecordsStepThroughTheirFramesAndWrap) {
    VertexAnimationRecord record{4.0f, 40.0f, 0.7f};
    VertexAnimationGroups groups = {{&record}};
    ASSERT_EQ(start(&groups, 5, 2), 5u);
    EXPECT_EQ(record.normalised_frame, 0.0f) << "set-up resets the frame";
    std::vector<float> shown;
    for (int i = 0; i < 5; ++i) {
        water->get_executors().update(20);
        shown.push_back(record.normalised_frame);
    }
    // Times 0, 50, 100, 150, then 200 > 160 wraps at frame ceil(160 / 40) capped to 3.
    EXPECT_EQ(shown, (std::vector<float>{0.0f, 0.5f, 0.75f, 0.75f, 0.75f}));
    // With a repeat count of 2, the executor still runs after the five updates that produced the
    // wrap.
    EXPECT_EQ(state_after(5, 0), BaseExecutor::k_running);
}

TEST_F(VertexAnimationTest, RecordsWithoutFramesOrDurationShowFrameZero) {
    VertexAnimationRecord empty{0.0f, 40.0f, 0.5f};
    VertexAnimationRecord timeless{4.0f, 0.0f, 0.5f};
    VertexAnimationGroups groups = {{&empty}, {&timeless}};
    // A repeat count of -1 keeps the executor running through all ten updates, so only the frame
    // values are under test.
    ASSERT_EQ(start(&groups, 6, -1), 6u);
    EXPECT_EQ(state_after(6, 10), BaseExecutor::k_running);
    EXPECT_EQ(empty.normalised_frame, 0.0f);
    EXPECT_EQ(timeless.normalised_frame, 0.0f);
}

}  // namespace
