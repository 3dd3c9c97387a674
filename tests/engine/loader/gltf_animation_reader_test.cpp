// Reading a glTF file's animations into a model root's animation component: keys by path, channels
// filed by the root that owns their node, and accessors a file gets wrong kept from being read.
#include "engine/loader/gltf_animation_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/loader/scene_load_fixture.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "support/gltf_model_builder.h"
#include "support/node_list_target.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Short names for the tinygltf constants used when building accessors.
constexpr int k_float = TINYGLTF_COMPONENT_TYPE_FLOAT;
constexpr int k_scalar = TINYGLTF_TYPE_SCALAR;
constexpr int k_vec3 = TINYGLTF_TYPE_VEC3;

// A component as the world makes one, without an entity.
struct FreshAnimation : AnimationComponent {
    FreshAnimation() : AnimationComponent(nullptr, nullptr) { on_create(); }
};

// 12 key times from 0 to 1.1 s and 48 weight values give 48 / 12 = 4 weights per key. Key 11 holds
// values 44 to 47 at 1.1 s.
TEST(GltfAnimationReaderTest, KeysByPathAndWeightsPerKeyFromTheOutputCount) {
    GltfModelBuilder b;
    std::vector<float> times(12), weights(48);
    for (size_t i = 0; i < 12; ++i) times[i] = float(i) / 10.0f;
    for (size_t i = 0; i < 48; ++i) weights[i] = float(i);
    const int key_times = b.floats(times, k_scalar);
    b.animation("grow", {{3, "weights", key_times, b.floats(weights, k_scalar)}});
    // Translation, rotation and scale on the same node 3 must end up in a single channel.
    b.animation("move", {{3, "translation", b.floats({0, 1}, k_scalar), b.floats({1, 2, 3, 4, 5, 6}, k_vec3)},
                         {3, "rotation", b.floats({0, 1}, k_scalar), b.floats({0, 0, 0, 1, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4)},
                         {3, "scale", b.floats({0.5f}, k_scalar), b.floats({2, 2, 2}, k_vec3)}});
    FreshAnimation animation;
    // Node 3 appears twice in the root's list, at positions 1 and 2; the first position, 1, is the
    // one used.
    read_gltf_animations(b.model, {7, 3, 3}, animation);

    const AnimationClip* grow = animation.find_clip("grow");
    ASSERT_NE(grow, nullptr);
    ASSERT_EQ(grow->channels.size(), 1u);
    const AnimationChannel& shape = grow->channels[0];
    EXPECT_EQ(shape.node, 1) << "the first record of the node";
    ASSERT_EQ(shape.weight_keys.size(), 12u);
    for (const WeightKey& key : shape.weight_keys) ASSERT_EQ(key.weights.size(), 4u);
    EXPECT_EQ(shape.weight_keys[11].weights, (std::vector<float>{44, 45, 46, 47}));
    EXPECT_FLOAT_EQ(shape.weight_keys[11].time, 1.1f);
    // The clip's key count is expected to equal the 12 key times.
    EXPECT_EQ(grow->key_count, 12);

    const AnimationClip* move = animation.find_clip("move");
    ASSERT_NE(move, nullptr);
    ASSERT_EQ(move->channels.size(), 1u) << "three paths of one node merge into one channel";
    const AnimationChannel& node = move->channels[0];
    ASSERT_EQ(node.translation_keys.size(), 2u);
    EXPECT_EQ(node.translation_keys[1].value, glm::vec3(4, 5, 6));
    ASSERT_EQ(node.rotation_keys.size(), 2u);
    // The file stores x, y, z, w while glm::quat takes w first, so (0, 0, 0, 1) becomes quat(1, 0,
    // 0, 0) and (1, 0, 0, 0) becomes quat(0, 1, 0, 0).
    EXPECT_EQ(node.rotation_keys[0].value, glm::quat(1, 0, 0, 0)) << "x, y, z, w in the file";
    EXPECT_EQ(node.rotation_keys[1].value, glm::quat(0, 1, 0, 0));
    ASSERT_EQ(node.scale_keys.size(), 1u);
    EXPECT_EQ(node.scale_keys[0].value, glm::vec3(2.0f));
    EXPECT_EQ(node.translation_search, 1);
    EXPECT_TRUE(node.changed);
}

// Channel 0 targets file node 2 and channel 1 targets node 0. Each root files only the channels
// whose node is in its own list, at that node's position in the list.
TEST(GltfAnimationReaderTest, AChannelAimedAtAnotherRootsNodeIsFiledByThatRootOnly) {
    GltfModelBuilder b;
    b.animation("wave", {{2, "translation", b.floats({0, 1}, k_scalar), b.floats({0, 0, 0, 1, 0, 0}, k_vec3)},
                         {0, "translation", b.floats({0, 1}, k_scalar), b.floats({0, 0, 0, 1, 0, 0}, k_vec3)}});
    FreshAnimation first;
    FreshAnimation second;
    read_gltf_animations(b.model, {0, 1}, first);
    read_gltf_animations(b.model, {2}, second);
    ASSERT_EQ(first.find_clip("wave")->channels.size(), 1u);
    EXPECT_EQ(first.find_clip("wave")->channels[0].node, 0);
    ASSERT_EQ(second.find_clip("wave")->channels.size(), 1u);
    EXPECT_EQ(second.find_clip("wave")->channels[0].node, 0) << "node 2 is the second root's record 0";
    FreshAnimation none;
    // A root that owns none of the channels gets no clip at all, not an empty one.
    read_gltf_animations(b.model, {5}, none);
    EXPECT_EQ(none.get_clip_count(), 0u);
}

// A translation channel for node 0 of two keys, at 0 s and 1 s, sliding to (2, 4, 6); each case
// spoils the output accessor its own way.
struct Hostile {
    const char* name;
    // Builds the output accessor. It may also replace the times accessor through the reference, as
    // the interleaved case does.
    std::function<int(GltfModelBuilder&, int& times)> output;
    // Otherwise this is text the single log line must contain.
    const char* why;  // null when the channel must sample right
};

const Hostile k_hostile[] = {
    {"unsigned short values",
     [](GltfModelBuilder& b, int&) {
         // 12 bytes hold two VEC3 values of 2-byte components. Normalized shorts are still
         // refused, because floats are required.
         const int view = b.view(std::vector<unsigned char>(12, 0xff));
         const int out = b.accessor(view, 0, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, k_vec3, 2);
         b.model.accessors[size_t(out)].normalized = true;
         return out;
     },
     "floats expected"},
    {"fewer values than keys", [](GltfModelBuilder& b, int&) { return b.floats({2, 4, 6}, k_vec3); }, "1 values for 2 keys"},
    {"values interleaved with the times",
     [](GltfModelBuilder& b, int& times) {
         // A 16-byte stride packs each key as a time followed by its vec3: [0, 0, 0, 0] and [1, 2,
         // 4, 6]. Times start at offset 0 and values at offset 4, so this layout is valid and
         // samples (1, 2, 3) at 0.5 s.
         const int view = b.view(GltfModelBuilder::bytes_of({0, 0, 0, 0, 1, 2, 4, 6}), 16);
         times = b.accessor(view, 0, k_float, k_scalar, 2);
         return b.accessor(view, 4, k_float, k_vec3, 2);
     },
     nullptr},
    {"values past their buffer",
     [](GltfModelBuilder& b, int&) {
         const int out = b.floats({0, 0, 0, 2, 4, 6}, k_vec3);
         // Six floats are 24 bytes, so a 48-byte view runs past the buffer.
         b.model.bufferViews[size_t(b.model.accessors[size_t(out)].bufferView)].byteLength = 48;
         return out;
     },
     "its buffer view reaches past its buffer"},
    {"an offset past its view",
     [](GltfModelBuilder& b, int&) {
         const int out = b.floats({0, 0, 0, 2, 4, 6}, k_vec3);
         // An offset this large must be caught as out of range before any byte is read.
         b.model.accessors[size_t(out)].byteOffset = size_t(1) << 62;
         return out;
     },
     "out of range"},
    {"values starting too late in their view",
     [](GltfModelBuilder& b, int&) {
         const int out = b.floats({0, 0, 0, 2, 4, 6}, k_vec3);
         // 16 + 24 bytes runs past the 24-byte view.
         b.model.accessors[size_t(out)].byteOffset = 16;
         return out;
     },
     "reach past their buffer view"},
    {"a stride shorter than a value",
     [](GltfModelBuilder& b, int&) {
         const int out = b.floats({0, 0, 0, 2, 4, 6}, k_vec3);
         // A stride of 8 bytes is shorter than a 12-byte vec3.
         b.model.bufferViews[size_t(b.model.accessors[size_t(out)].bufferView)].byteStride = 8;
         return out;
     },
     "out of range"},
    {"a count beyond reason",
     [](GltfModelBuilder& b, int&) {
         const int out = b.floats({0, 0, 0, 2, 4, 6}, k_vec3);
         // 2^61 values of 12 bytes cannot fit in any size, so the check must not wrap around.
         b.model.accessors[size_t(out)].count = size_t(1) << 61;
         return out;
     },
     "out of range"},
    {"scalars for a translation", [](GltfModelBuilder& b, int&) { return b.floats({0, 0, 0, 2, 4, 6}, k_scalar); }, "floats expected"},
    {"no such accessor", [](GltfModelBuilder&, int&) { return 99; }, "no such accessor"},
    {"a view without a buffer",
     [](GltfModelBuilder& b, int&) {
         const int out = b.floats({0, 0, 0, 2, 4, 6}, k_vec3);
         // The view names buffer 5, but the builder's model has only the buffers it made.
         b.model.bufferViews[size_t(b.model.accessors[size_t(out)].bufferView)].buffer = 5;
         return out;
     },
     "no such buffer"},
};

TEST(GltfAnimationReaderTest, HostileAccessorsSkipTheirChannelWithOneLine) {
    for (const Hostile& h : k_hostile) {
        SCOPED_TRACE(h.name);
        GltfModelBuilder b;
        // Passed by reference so a case can swap in its own times accessor.
        int times = b.floats({0, 1}, k_scalar);
        const int output = h.output(b, times);
        // Channel 0 is the spoiled one. Channel 1, on node 1, is sound and slides to (1, 1, 1).
        b.animation("slide", {{0, "translation", times, output},
                              {1, "translation", b.floats({0, 1}, k_scalar), b.floats({0, 0, 0, 1, 1, 1}, k_vec3)}});
        LogCapture log;
        FreshAnimation animation;
        // Roots {0, 1} make record 0 node 0 and record 1 node 1, matching the target's two
        // records.
        read_gltf_animations(b.model, {0, 1}, animation);
        NodeListTarget target(2);
        animation.set_target(&target);
        animation.apply_node_clip("slide", 0.5f);
        // Halfway to (1, 1, 1).
        EXPECT_EQ(target.translation(1), glm::vec3(0.5f)) << "the sound channel beside it plays";
        if (!h.why) {
            EXPECT_EQ(target.translation(0), glm::vec3(1, 2, 3));
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        // A skipped channel adds no keys, so node 0 keeps no translation.
        EXPECT_EQ(target.translation(0), glm::vec3(0.0f));
        ASSERT_EQ(log.lines().size(), 1u);
        // The line names the clip and the channel's index within it.
        EXPECT_NE(log.lines()[0].text.find("animation \"slide\" channel 0"), std::string::npos);
        EXPECT_NE(log.lines()[0].text.find(h.why), std::string::npos) << log.lines()[0].text;
    }
}

TEST(GltfAnimationReaderTest, ABrokenSamplerOrUnknownPathAddsNoKeys) {
    GltfModelBuilder b;
    // An unknown path, "pointer", is expected to be dropped without a log line, even though its
    // output accessor 42 does not exist.
    b.animation("odd", {{0, "pointer", b.floats({0, 1}, k_scalar), 42}});
    b.model.animations[0].channels.push_back(b.model.animations[0].channels[0]);
    b.model.animations[0].channels[1].target_path = "translation";
    // The copy targets translation but names sampler 3, which does not exist, so it is skipped
    // with the one expected line.
    b.model.animations[0].channels[1].sampler = 3;
    LogCapture log;
    FreshAnimation animation;
    read_gltf_animations(b.model, {0}, animation);
    // With neither channel keyed, the clip's duration is 0.
    EXPECT_EQ(animation.get_clip_duration("odd"), 0.0f);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("animation \"odd\" channel 1 skipped: no sampler 3"), std::string::npos);
}

class GltfAnimationAttachTest : public SceneLoadTest {};

TEST_F(GltfAnimationAttachTest, OnlyAFileWithAnimationsGetsTheComponentAndTheFrameRanges) {
    const std::vector<AnimationFrameRange> ranges = {{"idle", 0, 10}, {"run", 11, 20}};
    NodeListTarget target(1);
    GltfModelBuilder still;
    Entity bare("bare");
    // A file with no animations returns null and adds no component.
    EXPECT_EQ(attach_gltf_animations(bare, still.model, &target, {0}, ranges), nullptr);
    EXPECT_EQ(bare.find_component(COMPONENT_ANIMATION), nullptr);

    GltfModelBuilder moving;
    moving.animation("spin", {{0, "rotation", moving.floats({0, 1}, k_scalar),
                               moving.floats({0, 0, 0, 1, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC4)}});
    Entity model("model");
    AnimationComponent* animation = attach_gltf_animations(model, moving.model, &target, {0}, {});
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(model.find_component(COMPONENT_ANIMATION), animation);
    EXPECT_EQ(animation->get_target(), &target);
    EXPECT_EQ(animation->get_clip_count(), 1u);
    EXPECT_TRUE(animation->get_frame_ranges().empty());
    // A second root of the same file reuses the component and appends the ranges in order.
    EXPECT_EQ(attach_gltf_animations(model, moving.model, &target, {0}, ranges), animation);
    ASSERT_EQ(animation->get_frame_ranges().size(), 2u);
    EXPECT_EQ(animation->get_frame_ranges()[1].name, "run");
    // The second call reads the file's clip into the same channel again, so its two rotation keys
    // are counted twice, giving 4.
    EXPECT_EQ(animation->find_clip("spin")->channels[0].rotation_keys.size(), 4u);
}

}  // namespace
}  // namespace ae::test
