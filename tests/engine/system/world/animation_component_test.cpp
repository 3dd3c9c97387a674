// The animation component: how channels file into clips, the clip lengths and frame times they
// give, and what sampling a clip does to the nodes and morph weights of its target.
#include "engine/system/world/animation_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/transform_component.h"
#include "support/node_list_target.h"
#include "support/test_support.h"
#include "world_test_host.h"

namespace ae::test {
namespace {

// Each builder fills one key list of a channel for node and leaves the other lists empty, so that
// channels added to one clip can merge.
AnimationChannel translations(int node, std::vector<VectorKey> keys) {
    AnimationChannel channel;
    channel.node = node;
    channel.translation_keys = std::move(keys);
    return channel;
}

AnimationChannel rotations(int node, std::vector<RotationKey> keys) {
    AnimationChannel channel;
    channel.node = node;
    channel.rotation_keys = std::move(keys);
    return channel;
}

AnimationChannel weights(int node, std::vector<WeightKey> keys) {
    AnimationChannel channel;
    channel.node = node;
    channel.weight_keys = std::move(keys);
    return channel;
}

// Keys sliding a node from the origin to (2, 0, 0) over one second.
AnimationChannel slide(int node) { return translations(node, {{0.0f, glm::vec3(0.0f)}, {1.0f, glm::vec3(2.0f, 0, 0)}}); }

// A quaternion rotating by the given degrees about +z.
glm::quat about_z(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }

// Compares component by component within 1e-5, and a failure names the component.
void expect_near(const glm::vec3& actual, const glm::vec3& expected) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
}

// The rotation a node's matrix holds, as the angle about z of its first column.
float angle_about_z(const glm::mat4& m) { return glm::degrees(std::atan2(m[0][1], m[0][0])); }

// The name becomes the trace label. check receives a fresh component and a two-node target that
// belong to that case alone.
struct Case {
    const char* name;
    std::function<void(AnimationComponent&, NodeListTarget&)> check;
};

const Case k_cases[] = {
    {"two channels of one clip for one node merge, their lists appended in order",
     [](AnimationComponent& a, NodeListTarget&) {
         // Three channels for node 1 merge into the clip's first entry in the order they arrive,
         // and node 0 gets a second entry of its own.
         a.add_channel(translations(1, {{0.0f, glm::vec3(1.0f)}}), "walk");
         a.add_channel(rotations(1, {{0.5f, about_z(90)}}), "walk");
         a.add_channel(translations(1, {{1.0f, glm::vec3(2.0f)}}), "walk");
         a.add_channel(translations(0, {{0.0f, glm::vec3(3.0f)}}), "walk");
         const AnimationClip* clip = a.find_clip("walk");
         ASSERT_NE(clip, nullptr);
         ASSERT_EQ(clip->channels.size(), 2u);
         const AnimationChannel& merged = clip->channels[0];
         EXPECT_EQ(merged.node, 1);
         ASSERT_EQ(merged.translation_keys.size(), 2u);
         // The later translation key (t = 1.0) is appended after the first.
         EXPECT_EQ(merged.translation_keys[1].time, 1.0f);
         EXPECT_EQ(merged.rotation_keys.size(), 1u);
         // The duration is the latest key time in any list, which here is 1.0.
         EXPECT_EQ(a.get_clip_duration("walk"), 1.0f);
     }},
    {"keys ending at 2.0 s and 2.5 s give duration 2.5 and the later list's key times",
     [](AnimationComponent& a, NodeListTarget&) {
         a.add_channel(translations(0, {{0.0f, {}}, {1.0f, {}}, {2.0f, {}}}), "turn");
         a.add_channel(rotations(0, {{0.0f, {}}, {0.5f, {}}, {1.5f, {}}, {2.0f, {}}, {2.5f, {}}}), "turn");
         // The duration is the larger of the two list ends: max(2.0, 2.5) = 2.5.
         EXPECT_EQ(a.get_clip_duration("turn"), 2.5f);
         EXPECT_EQ(a.get_clip_key_count("turn"), 5);
         // The key times are those of the rotation list, which ends latest and has 5 keys.
         EXPECT_EQ(a.find_clip("turn")->key_times, (std::vector<float>{0.0f, 0.5f, 1.5f, 2.0f, 2.5f}));
         EXPECT_EQ(a.get_clip_key_count("other"), 0);
         EXPECT_EQ(a.get_clip_duration(""), 0.0f);
     }},
    {"frame 24 at 24 fps is 1 s, a later frame the duration, no clip 0",
     [](AnimationComponent& a, NodeListTarget&) {
         a.add_channel(translations(0, {{0.0f, {}}, {2.5f, {}}}), "walk");
         // A frame converts to frame / rate seconds, so 24 / 24 = 1 s. Frame 1000 would be about
         // 41.7 s, but the result is clamped to the 2.5 s duration.
         EXPECT_FLOAT_EQ(a.frame_to_time("walk", 24.0f), 1.0f);
         EXPECT_FLOAT_EQ(a.frame_to_time("walk", 1000.0f), 2.5f);
         EXPECT_EQ(a.frame_to_time("", 24.0f), 0.0f);
         EXPECT_EQ(a.frame_to_time("run", 24.0f), 0.0f);
         a.set_frame_rate(30);
         // At 30 fps, 15 / 30 = 0.5 s.
         EXPECT_FLOAT_EQ(a.frame_to_time("walk", 15.0f), 0.5f);
         LogCapture log;
         // A rate of 0 is refused with one log line and the rate stays at 30, so frame / rate
         // never divides by zero.
         a.set_frame_rate(0);
         EXPECT_EQ(a.get_frame_rate(), 30);
         EXPECT_EQ(log.matching("frame rate 0").size(), 1u);
     }},
    {"blend weight 0.5 moves a node at the origin keyed to (2, 0, 0) halfway",
     [](AnimationComponent& a, NodeListTarget& t) {
         a.add_channel(translations(0, {{0.0f, glm::vec3(2, 0, 0)}, {1.0f, glm::vec3(2, 0, 0)}}), "walk");
         a.set_blend_weight(0.5f);
         // The key is (2, 0, 0) at every time. Blending from the present (0, 0, 0) with weight 0.5
         // gives 0 + 0.5 * (2 - 0) = 1.
         a.apply_node_clip("walk", 0.5f);
         expect_near(t.translation(0), glm::vec3(1, 0, 0));
         EXPECT_TRUE(t.pose_dirty);
     }},
    {"full weight sets the keyed value, keeping the node's loaded scale",
     [](AnimationComponent& a, NodeListTarget& t) {
         t.scales[0] = glm::vec3(2.0f);
         a.add_channel(slide(0), "walk");
         // The slide at 0.25 s gives 0.25 * 2 = 0.5, and the scale of 2 set in scales[0] is kept.
         a.apply_node_clip("walk", 0.25f);
         expect_near(t.translation(0), glm::vec3(0.5f, 0, 0));
         expect_near(decompose_trs(t.locals[0]).scale, glm::vec3(2.0f));
     }},
    {"time 0 (and anything within 1e-5 of it) changes nothing",
     [](AnimationComponent& a, NodeListTarget& t) {
         a.add_channel(translations(0, {{0.0f, glm::vec3(5, 0, 0)}, {1.0f, glm::vec3(5, 0, 0)}}), "walk");
         a.apply_node_clip("walk", 0.0f);
         // Both 0 and 5e-6 are within 1e-5 of zero, so neither apply call does anything.
         a.apply_node_clip("walk", 5e-6f);
         a.apply_blend_shape_clip("walk", 0.0f);
         EXPECT_EQ(t.locals[0], glm::mat4(1.0f));
         EXPECT_FALSE(t.pose_dirty);
         // Sampling has no time test and leaves the pose flag alone.
         a.sample_node_clip("walk", 0.0f);
         // Sampling writes the keyed value of 5 directly.
         expect_near(t.translation(0), glm::vec3(5, 0, 0));
         EXPECT_FALSE(t.pose_dirty);
     }},
    {"a time before a positive first key takes the last key",
     [](AnimationComponent& a, NodeListTarget& t) {
         a.add_channel(translations(0, {{0.5f, glm::vec3(1, 0, 0)}, {1.0f, glm::vec3(3, 0, 0)}}), "walk");
         // 0.25 s is earlier than the first key at 0.5 s, and the node ends at the last key's (3,
         // 0, 0).
         a.apply_node_clip("walk", 0.25f);
         expect_near(t.translation(0), glm::vec3(3, 0, 0));
     }},
    {"two keys of one time give the first, not a division by zero",
     [](AnimationComponent& a, NodeListTarget& t) {
         a.add_channel(translations(0, {{1.0f, glm::vec3(1, 0, 0)}, {1.0f, glm::vec3(3, 0, 0)}}), "step");
         // Both keys sit at 1.0 s, and the node takes the first key's (1, 0, 0).
         a.apply_node_clip("step", 1.0f);
         expect_near(t.translation(0), glm::vec3(1, 0, 0));
     }},
    {"q and -q interpolate along the shorter arc",
     [](AnimationComponent& a, NodeListTarget& t) {
         // -about_z(90) is the same rotation as about_z(90) with every sign flipped. Interpolating
         // along the shorter arc reaches 45 degrees at the halfway point.
         a.add_channel(rotations(0, {{0.0f, about_z(0)}, {1.0f, -about_z(90)}}), "turn");
         a.apply_node_clip("turn", 0.5f);
         EXPECT_NEAR(angle_about_z(t.locals[0]), 45.0f, 1e-3f);
         // The turn runs from 10 to -10 degrees, so a quarter of the way is 10 + 0.25 * (-20) = 5.
         a.add_channel(rotations(1, {{0.0f, about_z(10)}, {1.0f, -about_z(-10)}}), "back");
         a.apply_node_clip("back", 0.25f);
         EXPECT_NEAR(angle_about_z(t.locals[1]), 5.0f, 1e-3f);
     }},
    {"the blend starts from the node's present rotation",
     [](AnimationComponent& a, NodeListTarget& t) {
         t.locals[0] = glm::mat4_cast(about_z(60));
         a.add_channel(rotations(0, {{0.0f, about_z(0)}, {1.0f, about_z(0)}}), "rest");
         a.set_blend_weight(0.5f);
         // The node starts at 60 degrees and the key is 0 degrees. Weight 0.5 gives 60 + 0.5 * (0
         // - 60) = 30.
         a.apply_node_clip("rest", 0.5f);
         EXPECT_NEAR(angle_about_z(t.locals[0]), 30.0f, 1e-3f);
     }},
    {"a node given as a matrix keeps its scale when only its place is keyed",
     [](AnimationComponent& a, NodeListTarget& t) {
         t.locals[0] = glm::scale(glm::mat4(1.0f), glm::vec3(3.0f));
         // scales[0] is zeroed, so the scale of 3 can only come from the matrix itself. The slide
         // at 0.5 s must keep it.
         t.scales[0] = glm::vec3(0.0f);
         a.add_channel(slide(0), "walk");
         a.apply_node_clip("walk", 0.5f);
         expect_near(t.translation(0), glm::vec3(1, 0, 0));
         expect_near(decompose_trs(t.locals[0]).scale, glm::vec3(3.0f));
     }},
    {"find_frame_range of a missing name gives an empty name and frames 0, 0",
     [](AnimationComponent& a, NodeListTarget&) {
         a.add_frame_range({"idle", 0, 30});
         a.add_frame_range({"wave", 31, 60});
         // "idle" is added twice. find_frame_range returns the first match (end frame 30), and
         // remove_frame_range drops both, leaving only "wave".
         a.add_frame_range({"idle", 61, 90});
         const AnimationFrameRange missing = a.find_frame_range("jump");
         EXPECT_EQ(missing.name, "");
         EXPECT_EQ(missing.start_frame, 0);
         EXPECT_EQ(missing.end_frame, 0);
         EXPECT_EQ(a.find_frame_range("idle").end_frame, 30);
         EXPECT_TRUE(a.has_frame_range("wave"));
         a.remove_frame_range("idle");
         ASSERT_EQ(a.get_frame_ranges().size(), 1u);
         EXPECT_EQ(a.get_frame_ranges()[0].name, "wave");
         EXPECT_FALSE(a.has_frame_range("idle"));
     }},
    {"an empty clip name, or one naming no clip, applies every clip",
     [](AnimationComponent& a, NodeListTarget& t) {
         a.add_channel(slide(0), "a");
         a.add_channel(slide(1), "b");
         // Clip "a" at 0.5 s moves only node 0 to x = 1. Node 1 stays at the origin.
         a.apply_node_clip("a", 0.5f);
         expect_near(t.translation(0), glm::vec3(1, 0, 0));
         expect_near(t.translation(1), glm::vec3(0.0f));
         // An empty name applies both clips at 1.0 s, so both nodes reach x = 2.
         a.apply_node_clip("", 1.0f);
         expect_near(t.translation(0), glm::vec3(2, 0, 0));
         expect_near(t.translation(1), glm::vec3(2, 0, 0));
         // "none" names no clip, so every clip runs at 0.5 s and node 1 returns to x = 1.
         a.apply_node_clip("none", 0.5f);
         expect_near(t.translation(1), glm::vec3(1, 0, 0));
         a.apply_all_node_clips(0.25f);
         expect_near(t.translation(0), glm::vec3(0.5f, 0, 0));
     }},
    {"a channel for a node the target lacks, or no target at all, changes nothing",
     [](AnimationComponent& a, NodeListTarget& t) {
         // The target has only nodes 0 and 1, so the channels for nodes 7 and -1, and the weights
         // for node 9, all change nothing.
         a.add_channel(slide(7), "walk");
         a.add_channel(slide(-1), "walk");
         a.add_channel(weights(9, {{0.0f, {1.0f}}, {1.0f, {1.0f}}}), "walk");
         a.apply_node_clip("walk", 0.5f);
         a.apply_blend_shape_clip("walk", 0.5f);
         EXPECT_EQ(t.locals[0], glm::mat4(1.0f));
         // With no target, applying and sampling return without touching anything.
         a.set_target(nullptr);
         a.apply_node_clip("walk", 0.5f);
         a.sample_blend_shape_clip("walk", 0.5f);
     }},
    {"a weights channel sets the morph weights of the primitives on its node",
     [](AnimationComponent& a, NodeListTarget& t) {
         // Each primitive pairs a node with its morph weights. The first two sit on node 1 and the
         // third on node 0, whose weights must stay unchanged.
         t.primitives = {{1, {0, 0}}, {1, {0, 0}}, {0, {0, 0}}};
         a.add_channel(weights(1, {{0.0f, {0.0f, 1.0f}}, {2.0f, {1.0f, 0.0f}}}), "grow");
         // 0.5 s of a 2 s span is a quarter of the way, so the weights are 0 + 0.25 * 1 = 0.25 and
         // 1 - 0.25 = 0.75.
         a.apply_blend_shape_clip("grow", 0.5f);
         for (int p = 0; p < 2; ++p) {
             EXPECT_FLOAT_EQ(t.primitives[size_t(p)].weights[0], 0.25f);
             EXPECT_FLOAT_EQ(t.primitives[size_t(p)].weights[1], 0.75f);
         }
         EXPECT_EQ(t.primitives[2].weights, (std::vector<float>{0, 0}));
         EXPECT_TRUE(t.pose_dirty);
         a.set_blend_weight(0.5f);
         // At 2.0 s the key is (1, 0). Blending from 0.25 with weight 0.5 gives 0.25 + 0.5 * (1 -
         // 0.25) = 0.625.
         a.apply_blend_shape_clip("grow", 2.0f);
         EXPECT_FLOAT_EQ(t.primitives[0].weights[0], 0.625f);
     }},
    {"weight keys shorter than a primitive's list change only their own entries",
     [](AnimationComponent& a, NodeListTarget& t) {
         t.primitives = {{0, {0.25f, 0.25f, 0.25f, 0.25f}}};
         a.add_channel(weights(0, {{0.0f, {1.0f, 1.0f}}, {1.0f, {0.0f, 0.0f, 0.0f}}}), "grow");
         // Halfway between 1 and 0 gives 0.5 for the first two entries. Only as many entries as
         // the shorter key holds are set, so entries 2 and 3 keep 0.25.
         a.apply_blend_shape_clip("grow", 0.5f);
         EXPECT_EQ(t.primitives[0].weights, (std::vector<float>{0.5f, 0.5f, 0.25f, 0.25f}));
     }},
};

TEST(AnimationComponentTest, ChannelsClipsAndSampling) {
    for (const Case& c : k_cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own component from two null arguments, runs on_create and attaches
        // a two-node target, so no state carries between cases.
        AnimationComponent animation(nullptr, nullptr);
        animation.on_create();
        NodeListTarget target(2);
        animation.set_target(&target);
        c.check(animation, target);
    }
}

class AnimationComponentKindTest : public WorldTest {};

TEST_F(AnimationComponentKindTest, KindTenIsTheAnimationComponentAtItsStartValues) {
    Entity entity("model");
    // Adding COMPONENT_ANIMATION to an entity yields an AnimationComponent with no target, 24 fps
    // and a blend weight of 1.
    auto* animation = dynamic_cast<AnimationComponent*>(entity.add_component(COMPONENT_ANIMATION));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->get_target(), nullptr);
    EXPECT_EQ(animation->get_frame_rate(), 24);
    EXPECT_EQ(animation->get_blend_weight(), 1.0f);
    NodeListTarget target(1);
    animation->set_target(&target);
    // release() clears the target that was set before.
    animation->release();
    EXPECT_EQ(animation->get_target(), nullptr);
}

}  // namespace
}  // namespace ae::test
