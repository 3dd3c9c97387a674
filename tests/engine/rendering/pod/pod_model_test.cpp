// Model data: names and their hash, node animation matrices, frames, batches and world matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>

#include "engine/rendering/pod/memory_stream.h"
#include "engine/rendering/pod/pod_model.h"
#include "engine/rendering/pod/pod_reader_lite.h"
#include "pod_file_fixture.h"

namespace ae::test {
namespace {

using pvr::assets::PODMesh;
using pvr::assets::PODModel;
using pvr::assets::PODNode;
using pvr::assets::PODNodeAnimation;

// Compares all sixteen entries within a tolerance and tags each failure with its column and row;
// glm indexes a matrix as m[column][row], so a bad translation shows up in column 3.
void expect_near(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
    }
}

// Starts from identity, so the result is a pure move whose column 3 holds (x, y, z, 1).
glm::mat4 translation(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

TEST(PodHashedString, IsFnv1OfTheText) {
    // No byte is mixed in for the empty text, so its hash is the starting value unchanged.
    EXPECT_EQ(pvr::HashedString("").hash(), 2166136261u);
    // FNV-1 multiplies before it mixes a byte in: "a" = (2166136261 * 16777619 mod 2^32) ^ 0x61.
    EXPECT_EQ(pvr::HashedString("a").hash(), ((2166136261u * 16777619u) ^ 0x61u));
    // A literal and a std::string of the same text must hash and compare alike, so either can be
    // used as a lookup key.
    EXPECT_EQ(pvr::HashedString("POSITION"), pvr::HashedString(std::string("POSITION")));
    // Texts that differ only in their last character must still give unequal keys.
    EXPECT_NE(pvr::HashedString("UV0"), pvr::HashedString("UV1"));
}

TEST(PodNodeAnimation, RotationKeysGiveTheConjugateRotation) {
    PODNodeAnimation animation;
    // With no keys and no flags, the result is exactly identity rather than a near match.
    EXPECT_EQ(animation.get_matrix(0, 0.5f), glm::mat4(1.0f));  // no keys at all

    // Keys are read as x, y, z, w, so {0, 0, 0, 1} is the unit quaternion.
    animation.rotations = {0, 0, 0, 1};
    expect_near(animation.get_rotation_matrix(0, 0), glm::mat4(1.0f));

    const float s = std::sin(glm::radians(45.0f));
    const float c = std::cos(glm::radians(45.0f));
    // This quaternion is a +90 degree turn about z, with half-angle 45 degrees, which would take x
    // to +y.
    animation.rotations = {0, 0, s, c};
    // Column 0 is (0, -1, 0), so x goes to -y: a -90 degree turn, the conjugate of the stored key.
    const glm::mat4 expected(glm::vec4(0, -1, 0, 0), glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 0, 1));
    expect_near(animation.get_rotation_matrix(0, 0), expected);
}

TEST(PodNodeAnimation, RotationTakesTheShorterArcAndBlendsNearKeys) {
    PODNodeAnimation animation;
    animation.flags = PODNodeAnimation::k_rotation;
    const float s = std::sin(glm::radians(45.0f));
    const float c = std::cos(glm::radians(45.0f));
    // From no turn to a quarter turn about z, the second key stored negated: half way is an eighth.
    animation.rotations = {0, 0, 0, 1, 0, 0, -s, -c};
    // An eighth turn has a half-angle of 22.5 degrees, so h and k build the quaternion of the
    // expected half-way rotation.
    const float h = std::sin(glm::radians(22.5f));
    const float k = std::cos(glm::radians(22.5f));
    PODNodeAnimation eighth;
    eighth.rotations = {0, 0, h, k};
    // The expected value goes through the same key-to-matrix conversion at frame 0, so the
    // conjugate convention cancels out of the comparison.
    expect_near(animation.get_rotation_matrix(0, 0.5f), eighth.get_rotation_matrix(0, 0));
    // Keys closer than the slerp threshold blend linearly and are not normalised.
    animation.rotations = {0, 0, 0, 1, 0, 0, 0, 1};
    // Two equal unit keys blended at any fraction give the same unit quaternion, so the
    // unnormalised linear path still yields identity.
    expect_near(animation.get_rotation_matrix(0, 0.3f), glm::mat4(1.0f));
}

TEST(PodNodeAnimation, PositionKeysFollowFlagsAndIndexTables) {
    PODNodeAnimation animation;
    animation.positions = {1, 2, 3};
    expect_near(animation.get_matrix(5, 0.7f), translation(1, 2, 3));  // one key, no flag: every frame

    // Three keys of three floats each, with x = 0, 10 and 20 on frames 0, 1 and 2.
    animation.positions = {0, 0, 0, 10, 0, 0, 20, 0, 0};
    expect_near(animation.get_matrix(1, 0.5f), translation(0, 0, 0));  // keys without flag 1: the first
    animation.flags = PODNodeAnimation::k_position;
    // With the position flag set, frame 1 at 0.5 blends key 1 (x = 10) and key 2 (x = 20), which
    // gives x = 15.
    expect_near(animation.get_matrix(1, 0.5f), translation(15, 0, 0));
    expect_near(animation.get_matrix(2, 0.5f), translation(20, 0, 0));  // the last frame pairs with itself
    expect_near(animation.get_matrix(9, 0.5f), translation(20, 0, 0));  // past the keys: the last key
    // The index table gives each frame a float offset into positions: frame 0 reads offset 6 (x =
    // 20) and frame 1 reads offset 3 (x = 10), so the blend at 0.5 is again 15.
    animation.position_indices = {6, 3, 0};
    expect_near(animation.get_matrix(0, 0.5f), translation(15, 0, 0));
}

TEST(PodNodeAnimation, MatrixKeysByFlags) {
    PODNodeAnimation animation;
    const glm::mat4 first = translation(1, 0, 0);
    const glm::mat4 second = translation(2, 0, 0);
    // Each matrix key is sixteen floats in glm's column order, so key 1 starts at float 16.
    animation.matrices.assign(glm::value_ptr(first), glm::value_ptr(first) + 16);
    animation.matrices.insert(animation.matrices.end(), glm::value_ptr(second), glm::value_ptr(second) + 16);
    animation.positions = {5, 5, 5, 6, 6, 6};

    animation.flags = PODNodeAnimation::k_matrix;
    expect_near(animation.get_matrix(1, 0.9f), second);  // stored, not interpolated
    animation.flags = PODNodeAnimation::k_position;
    expect_near(animation.get_matrix(1, 0.5f), first);  // matrices win unless 1, 2 and 4 are all set
    animation.flags = PODNodeAnimation::k_position | PODNodeAnimation::k_rotation | PODNodeAnimation::k_scale;
    // With all three flags set, the matrix keys are ignored. Positions (5, 5, 5) and (6, 6, 6)
    // meet at 5.5, and the empty rotation and scale keys add no turn or stretch.
    expect_near(animation.get_matrix(0, 0.5f), translation(5.5f, 5.5f, 5.5f));
}

TEST(PodNodeAnimation, ScaleTakesItsFirstThreeFloats) {
    PODNodeAnimation animation;
    animation.flags = PODNodeAnimation::k_scale;
    // Each scale key spans seven floats, and only the first three are used: key 0 is (1, 1, 1) and
    // key 1 is (3, 5, 7). The 9s must not reach the result.
    animation.scales = {1, 1, 1, 9, 9, 9, 9, 3, 5, 7, 9, 9, 9, 9};
    // Half way between the two keys: (1+3)/2 = 2, (1+5)/2 = 3, (1+7)/2 = 4.
    expect_near(animation.get_scale_matrix(0, 0.5f), glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 4)));
}

TEST(PodModel, SetCurrentFrame) {
    PODModel model;
    model.num_frames = 4;
    // The value splits into a whole frame index, 2, and a fraction, 0.5.
    EXPECT_TRUE(model.set_current_frame(2.5f));
    EXPECT_EQ(model.get_frame_index(), 2u);
    EXPECT_FLOAT_EQ(model.get_frame_fraction(), 0.5f);
    // With four frames the last valid value is 3.0. Anything past it is refused, and the previous
    // frame is kept.
    EXPECT_TRUE(model.set_current_frame(3.0f));
    EXPECT_FALSE(model.set_current_frame(3.5f));
    EXPECT_EQ(model.get_current_frame(), 3.0f);
    // NaN fails every range comparison, so it is refused as well.
    EXPECT_FALSE(model.set_current_frame(std::nanf("")));

    // The largest count: its last frame as a float rounds up to 2^32, one past the last frame.
    model.num_frames = UINT32_MAX;
    EXPECT_FALSE(model.set_current_frame(4294967296.0f));
    // 2^32 - 256 is the largest float below 2^32. It is held exactly and passes through to the
    // frame index unchanged.
    EXPECT_TRUE(model.set_current_frame(4294967040.0f));
    EXPECT_EQ(model.get_frame_index(), 4294967040u);

    model.num_frames = 0;
    // With no frames, values below 1 are still accepted, but they pose at frame 0 and the fraction
    // is dropped.
    EXPECT_TRUE(model.set_current_frame(0.75f));
    EXPECT_EQ(model.get_frame_index(), 0u);
    EXPECT_EQ(model.get_frame_fraction(), 0.0f);
    EXPECT_FALSE(model.set_current_frame(1.0f));
}

TEST(PodMesh, BatchFaceCounts) {
    PODMesh mesh;
    // Forty faces of three 2-byte indices give 240 bytes. Index type 3 is read as 16-bit, as the
    // reader test's face cases also show.
    mesh.set_faces(std::vector<uint8_t>(40 * 3 * 2, 0), 3);
    ASSERT_EQ(mesh.num_faces, 40u);
    // With no bone batches, batch 0 holds every face and any other batch is empty.
    EXPECT_EQ(mesh.get_batch_face_count(0), 40u);
    EXPECT_EQ(mesh.get_batch_face_count(1), 0u);
    mesh.bone_batch_bone_counts = {1, 1, 1};
    // Offsets are each batch's first face, so the batches cover faces 0 to 10, 10 to 25 and 25 to
    // 40, giving counts 10, 15 and 15. Batch 3 is out of range and counts 0.
    mesh.bone_batch_offsets = {0, 10, 25};
    EXPECT_EQ(mesh.get_batch_face_count(0), 10u);
    EXPECT_EQ(mesh.get_batch_face_count(1), 15u);
    EXPECT_EQ(mesh.get_batch_face_count(2), 15u);
    EXPECT_EQ(mesh.get_batch_face_count(3), 0u);
}

TEST(PodMesh, AttributesBySemantic) {
    PODMesh mesh;
    EXPECT_EQ(mesh.add_vertex_attribute("POSITION", 1, 3, 0, 0, false), 0);
    EXPECT_EQ(mesh.add_vertex_attribute("NORMAL", 1, 3, 12, 0, false), 1);
    // A repeated semantic is refused with -1 while the replace argument is false, and the first
    // entry stays as it was.
    EXPECT_EQ(mesh.add_vertex_attribute("POSITION", 1, 4, 0, 0, false), -1);
    EXPECT_EQ(mesh.find_vertex_attribute("POSITION")->width, 3u);
    // With replace set, the existing entry is overwritten in place and keeps index 0.
    EXPECT_EQ(mesh.add_vertex_attribute("POSITION", 1, 4, 0, 0, true), 0);
    EXPECT_EQ(mesh.find_vertex_attribute("POSITION")->width, 4u);
    EXPECT_EQ(mesh.find_vertex_attribute("TANGENT"), nullptr);
    // Setting the stride of block 2 grows the block list to three entries.
    mesh.set_data_block_stride(2, 24);
    ASSERT_EQ(mesh.get_data_blocks().size(), 3u);
    EXPECT_EQ(mesh.get_data_blocks()[2].stride, 24u);
}

// Three nodes in a chain, each moved one step along its own keys: 1 along x a frame, 2 along y.
PODModel chain_model() {
    PODModel model;
    model.num_frames = 4;
    model.nodes.resize(3);
    // Node 0 moves one unit along x each frame, from 0 to 3.
    model.nodes[0].animation.positions = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    model.nodes[0].animation.flags = PODNodeAnimation::k_position;
    model.nodes[1].parent_index = 0;
    // Node 1 hangs under node 0 and moves along y, so its world position adds both motions.
    model.nodes[1].animation.positions = {0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0};
    model.nodes[1].animation.flags = PODNodeAnimation::k_position;
    model.nodes[2].parent_index = 1;
    // One static key with no flag, so node 2 sits one unit up z from node 1 on every frame.
    model.nodes[2].animation.positions = {0, 0, 1};
    // The cache is built only after the parents and keys are set. The bad-links test below
    // rebuilds it after relinking.
    model.init_world_matrix_cache();
    return model;
}

TEST(PodModel, WorldMatricesFollowTheFrame) {
    PODModel model = chain_model();
    // At frame 0, nodes 0 and 1 are at the origin, so only node 2's own offset remains.
    expect_near(model.get_world_matrix(2), translation(0, 0, 1));
    ASSERT_TRUE(model.set_current_frame(2.0f));
    // Frame 2 puts node 0 at x = 2 and node 1 at y = 2 under it, and node 2 adds z = 1.
    expect_near(model.get_world_matrix(2), translation(2, 2, 1));
    ASSERT_TRUE(model.set_current_frame(2.5f));
    // At 2.5 both chain links are half way between keys 2 and 3.
    expect_near(model.get_world_matrix(1), translation(2.5f, 2.5f, 0));
    expect_near(model.get_world_matrix(2), translation(2.5f, 2.5f, 1));
    // The uncached walk must agree with the cache for the same frame.
    expect_near(model.get_world_matrix_uncached(2), translation(2.5f, 2.5f, 1));
    // The frame-zero matrix ignores the current frame and is compared exactly.
    EXPECT_EQ(model.get_frame_zero_world_matrix(2), translation(0, 0, 1));
}

TEST(PodModel, BoneWorldMatrixMovesBoundVertices) {
    PODModel model = chain_model();
    ASSERT_TRUE(model.set_current_frame(1.0f));
    // A vertex of skin node 2 bound to bone 1 moves as bone 1 moved since frame 0.
    expect_near(model.get_bone_world_matrix(2, 1), translation(1, 1, 0) * translation(0, 0, 1));
}

TEST(PodModel, BadLinksOfAHandBuiltModelAreNotFollowed) {
    PODModel model = chain_model();
    model.nodes[0].parent_index = 2;  // a cycle
    model.nodes[2].parent_index = 7;  // past the nodes: a root
    // The cache is rebuilt so that it sees the new links before any frame is posed.
    model.init_world_matrix_cache();
    ASSERT_TRUE(model.set_current_frame(1.5f));
    for (uint32_t i = 0; i < 3; ++i) {
        const glm::mat4 world = model.get_world_matrix(i);
        // A finite translation for every node shows that the walk stops on the cycle and treats
        // the out-of-range parent as a root.
        EXPECT_TRUE(std::isfinite(world[3][0]));
    }
}

TEST(PodModel, ReadModelIsPosedAtFrameZero) {
    const std::vector<uint8_t> bytes = animated_pod_file();
    pvr::assets::PODReaderLite reader(std::make_unique<pvr::MemoryStream>(bytes.data(), bytes.size()));
    const std::shared_ptr<PODModel> model = reader.read_asset();
    ASSERT_NE(model, nullptr);
    // The fixture file stores 2 frames per second.
    EXPECT_EQ(model->fps, 2u);
    // At frame 0 node 3 sits one unit along x.
    expect_near(model->get_world_matrix(3), translation(1, 0, 0));
    ASSERT_TRUE(model->set_current_frame(3.0f));
    // Node 0 has moved three units along x by frame 3.
    expect_near(model->get_world_matrix(0), translation(3, 0, 0));
    // Bone 1 turned a quarter about z; the bar's far end (2, 0, 0) swings to (1, -1, 0).
    const glm::vec4 end = model->get_bone_world_matrix(1, 3) * glm::vec4(2, 0, 0, 1);
    EXPECT_NEAR(end.x, 1.0f, 1e-5f);
    EXPECT_NEAR(end.y, -1.0f, 1e-5f);
}

}  // namespace
}  // namespace ae::test
