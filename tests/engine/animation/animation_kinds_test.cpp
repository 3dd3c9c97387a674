/*
 * Drives the clip, blend-shape and pod animation executors through launch_executor on an entity
 * named "model", with fakes that record every value they are asked to sample. Each test steps the
 * entity's executor queue a chosen number of milliseconds per frame and compares the recorded
 * times and the executor's state. Where the world's own AnimationComponent is used, it also checks
 * the node that component writes. A state of 0 means the executor has left the queue.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "action_fixture.h"
#include "engine/animation/animation_clips.h"
#include "engine/animation/animation_param.h"
#include "engine/animation/clip_animation_executor.h"
#include "engine/animation/pod_animation_executor.h"
#include "engine/animation/pod_frames.h"
#include "engine/system/world/animation_component.h"
#include "support/node_list_target.h"

namespace {

using namespace ae;

// One clip "walk" of 2 s with keys at every 0.5 s; records what was sampled.
class FakeClips : public AnimationClips {
public:
    // Five keys on "walk" and none on any other name, so any other take_name is a clip with fewer
    // than two keys.
    uint16_t get_clip_key_count(const std::string& clip) const override { return clip == "walk" ? 5 : 0; }
    float frame_to_time(const std::string& clip, float frame) const override {
        // Frame f maps to f * 0.5 s, capped at the 2 s duration: frame 1 is 0.5 s and frame 3 is
        // 1.5 s, the range the looping test uses.
        return clip == "walk" ? std::min(frame * 0.5f, 2.0f) : 0.0f;
    }
    float get_clip_duration(const std::string& clip) const override { return clip == "walk" ? 2.0f : 0.0f; }
    void apply_node_clip(const std::string& clip, float time) override { nodes.push_back(time); }
    void apply_blend_shape_clip(const std::string& clip, float time) override { shapes.push_back(time); }
    void set_blend_weight(float weight) override { weights.push_back(weight); }

    // What each call was given, in call order; the GLTF executor's samples land in nodes and the
    // blend-shape executor's in shapes.
    std::vector<float> nodes;
    std::vector<float> shapes;
    std::vector<float> weights;
};

class FakePod : public PodFrames {
public:
    uint32_t get_frame_count() const override { return count; }
    uint32_t get_frame_rate() const override { return rate; }
    // Half a second a frame, so set_current_time receives the frame halved: frame 8 arrives as
    // 4.0.
    float get_time_per_frame() const override { return 0.5f; }
    void set_current_time(float time) override { times.push_back(time); }

    // Ten frames make 8 the last frame of an open range; rate 10 turns each 10 ms into one frame.
    uint32_t count = 10;
    uint32_t rate = 10;
    std::vector<float> times;
};

class AnimationKindsTest : public test::ActionTest {
protected:
    void SetUp() override { model = add_entity("model"); }

    // Start and end of -1 leave the range open; the node name ties the action to the entity SetUp
    // adds.
    std::unique_ptr<AnimationParam> record(uint32_t id, int32_t repeat, int32_t start = -1, int32_t end = -1) {
        auto param = std::make_unique<AnimationParam>(repeat, start, end, "walk", 0, 1.0f, 0.0f);
        param->id = id;
        param->action_info.action_type = k_action_skeletal;
        param->action_info.node_name = "model";
        return param;
    }
    void frames(int count, uint32_t ms) {
        for (int i = 0; i < count; ++i) model->get_executors().update(ms);
    }
    // 0 once the executor is out of the queue, so a finished one reads k_finished for one pass and
    // 0 after it.
    int32_t state_of(uint32_t id) const {
        BaseExecutor* e = model->get_executor(id);
        return e ? e->get_state() : 0;
    }

    Entity* model = nullptr;
    FakeClips clips;
    FakePod pod;
};

TEST_F(AnimationKindsTest, AClipWithoutARangePlaysToItsDurationAndOnceSamplesTheOvershoot) {
    ASSERT_EQ(launch_executor(std::make_unique<GLTFAnimationExecutor>(&clips), record(5, 1)), 5u);
    frames(4, 500);
    EXPECT_EQ(clips.nodes, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));
    // 2.0 + 0.3 = 2.3 s: a single play samples past the duration once and finishes in that pass.
    frames(1, 300);
    EXPECT_FLOAT_EQ(clips.nodes.back(), 2.3f);
    EXPECT_EQ(state_of(5), BaseExecutor::k_finished);
    // The pass after finishing removes it without another sample.
    frames(1, 300);
    EXPECT_EQ(clips.nodes.size(), 5u);
    EXPECT_EQ(state_of(5), 0);
    EXPECT_TRUE(clips.shapes.empty());
}

TEST_F(AnimationKindsTest, RepeatCountZeroLoopsFromTheStartFrame) {
    // The range, frames 1 to 3, is 0.5 s to 1.5 s; repeat 0 loops, so the third 500 ms step wraps
    // back to the start at 0.5 s.
    ASSERT_EQ(launch_executor(std::make_unique<BsAnimationExecutor>(&clips), record(6, 0, 1, 3)), 6u);
    frames(3, 500);  // 1.0 to 1.5 is within the range, 2.0 passes its end at 1.5
    EXPECT_EQ(clips.shapes, (std::vector<float>{1.0f, 1.5f, 0.5f}));
    frames(40, 500);
    EXPECT_EQ(state_of(6), BaseExecutor::k_running);
    EXPECT_TRUE(clips.nodes.empty());
}

TEST_F(AnimationKindsTest, ClipsWithFewerThanTwoKeysAreRefused) {
    auto param = record(7, 1);
    param->take_name = "run";
    // FakeClips has no keys for "run", and a null clip source is refused the same way.
    EXPECT_EQ(launch_executor(std::make_unique<GLTFAnimationExecutor>(&clips), std::move(param)), 0u);
    EXPECT_EQ(launch_executor(std::make_unique<GLTFAnimationExecutor>(nullptr), record(8, 1)), 0u);
}

TEST_F(AnimationKindsTest, TheBlendWeightReachesTheClips) {
    auto param = record(9, 0);
    param->blend_time = 0.5f;
    ASSERT_EQ(launch_executor(std::make_unique<GLTFAnimationExecutor>(&clips), std::move(param)), 9u);
    // set_weight is passed straight on to the clips' set_blend_weight.
    model->get_executor(9)->set_weight(0.25f);
    EXPECT_EQ(clips.weights.back(), 0.25f);
    EXPECT_FLOAT_EQ(model->get_executor(9)->get_blend_time(), 0.5f);
}

// The executor over the world's own animation component: the clip's frames become its times and
// each frame's sample lands on the node the clip keys.
TEST_F(AnimationKindsTest, TheGltfExecutorPlaysAnAnimationComponentsClipOntoItsNode) {
    // Built with null arguments, it runs on_create itself before any channel is added.
    struct FreshAnimation : AnimationComponent {
        FreshAnimation() : AnimationComponent(nullptr, nullptr) { on_create(); }
    } animation;
    test::NodeListTarget target(1);
    animation.set_target(&target);
    AnimationChannel channel;
    // x rises from 0 to 4 over the first second and falls back to 0 at 2 s, so a sample at 0.75 s
    // reads 3.0.
    channel.translation_keys = {{0.0f, glm::vec3(0.0f)}, {1.0f, glm::vec3(4, 0, 0)}, {2.0f, glm::vec3(0.0f)}};
    animation.add_channel(channel, "walk");
    ASSERT_EQ(launch_executor(std::make_unique<GLTFAnimationExecutor>(&animation), record(12, 1, 12)), 12u);
    frames(1, 250);  // frame 12 at 24 fps is 0.5 s, a quarter second on
    EXPECT_FLOAT_EQ(target.translation(0).x, 3.0f);
    EXPECT_TRUE(target.pose_dirty);
    frames(6, 250);  // to 2.25 s, past the clip's end: played once, it samples the overshoot (the last key) and stops
    EXPECT_FLOAT_EQ(target.translation(0).x, 0.0f);
    EXPECT_EQ(state_of(12), BaseExecutor::k_finished);
}

// Frames advance by speed x ms / frame rate; the range's last frame is the count minus 2.
TEST_F(AnimationKindsTest, APodAnimationWithoutAnEndPlaysToItsLastFrameButOne) {
    PodAnimationExecutor* pod_executor = nullptr;
    {
        auto executor = std::make_unique<PodAnimationExecutor>(&pod);
        pod_executor = executor.get();
        ASSERT_EQ(launch_executor(std::move(executor), record(10, 1, 20, 0)), 10u);
    }
    EXPECT_EQ(pod_executor->get_end_frame(), 8);
    EXPECT_EQ(pod_executor->get_start_frame(), 0) << "a start above the end starts at 0";
    frames(3, 20);
    EXPECT_EQ(pod.times, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    frames(1, 25);  // frame 8.5
    EXPECT_FLOAT_EQ(pod.times.back(), 4.0f) << "the last frame is shown whole";
    frames(1, 10);
    EXPECT_EQ(pod.times.size(), 4u) << "passing the last frame finishes without writing";
    EXPECT_EQ(state_of(10), BaseExecutor::k_finished);
}

TEST_F(AnimationKindsTest, APodAnimationLoopsAndTakesThirtyFramesASecondWithoutARate) {
    // Rate 0 falls back to 30, so 60 ms moves two frames, from start frame 2 to frame 4, which is
    // time 2.0.
    pod.rate = 0;
    ASSERT_EQ(launch_executor(std::make_unique<PodAnimationExecutor>(&pod), record(11, 0, 2, 4)), 11u);
    frames(1, 60);  // 2 frames
    EXPECT_FLOAT_EQ(pod.times.back(), 2.0f);
    frames(1, 45);  // 5.5: past frame 4, wraps to (int)(3.5) % 3 + 2 = 2
    // Frame 2 at half a second a frame.
    EXPECT_FLOAT_EQ(pod.times.back(), 1.0f);
    frames(50, 45);
    EXPECT_EQ(state_of(11), BaseExecutor::k_running);
}

TEST_F(AnimationKindsTest, PodModelsWithFewerThanTwoFramesAreRefused) {
    pod.count = 1;
    // A single frame is too few for a range; a null pod is refused too.
    EXPECT_EQ(launch_executor(std::make_unique<PodAnimationExecutor>(&pod), record(12, 1)), 0u);
    EXPECT_EQ(launch_executor(std::make_unique<PodAnimationExecutor>(nullptr), record(13, 1)), 0u);
}

}  // namespace
