// Posing one node of a model: the clock, bone and offset matrices, per-frame node world matrices
// and the bind and animated boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "engine/rendering/pod/memory_stream.h"
#include "engine/rendering/pod/pod_model.h"
#include "engine/rendering/pod/pod_pose.h"
#include "engine/rendering/pod/pod_reader_lite.h"
#include "pod_file_fixture.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

using pvr::assets::PODMesh;
using pvr::assets::PODModel;
using pvr::assets::PODNodeAnimation;

std::shared_ptr<PODModel> read_pod(const std::vector<uint8_t>& bytes) {
    pvr::assets::PODReaderLite reader(std::make_unique<pvr::MemoryStream>(bytes.data(), bytes.size()));
    return reader.read_asset();
}

void expect_point(const glm::mat4& m, const glm::vec3& in, const glm::vec3& out) {
    const glm::vec4 p = m * glm::vec4(in, 1.0f);
    EXPECT_NEAR(p.x, out.x, 1e-5f);
    EXPECT_NEAR(p.y, out.y, 1e-5f);
    EXPECT_NEAR(p.z, out.z, 1e-5f);
}

void expect_vec(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A skinned mesh of `positions` (one bone byte each, `bones` in the vertex) with one face list,
// interleaved as three floats and a bone byte padded to 16 bytes.
PODMesh skinned_mesh(const std::vector<glm::vec3>& positions, const std::vector<uint8_t>& bones,
                     const std::vector<uint32_t>& faces, uint32_t index_type) {
    PODMesh mesh;
    std::vector<uint8_t> data(positions.size() * 16, 0);
    for (size_t v = 0; v < positions.size(); ++v) {
        std::memcpy(data.data() + v * 16, &positions[v], 12);
        data[v * 16 + 12] = bones[v];
    }
    mesh.num_vertices = static_cast<uint32_t>(positions.size());
    mesh.add_data_block(std::move(data), 16);
    mesh.add_vertex_attribute("POSITION", 1, 3, 0, 0, false);
    mesh.add_vertex_attribute("BONEINDEX", 10, 1, 12, 0, false);
    std::vector<uint8_t> indices;
    for (uint32_t index : faces) {
        const auto* p = reinterpret_cast<const uint8_t*>(&index);
        indices.insert(indices.end(), p, p + (index_type == 17 ? 4 : 2));
    }
    mesh.set_faces(std::move(indices), index_type);
    mesh.is_skinned = true;
    return mesh;
}

// A model of `nodes` nodes whose node 0 draws mesh 0, `mesh`.
PODModel one_mesh_model(uint32_t nodes, PODMesh mesh) {
    PODModel model;
    model.num_mesh_nodes = 1;
    model.nodes.resize(nodes);
    model.nodes[0].object_index = 0;
    model.meshes.push_back(std::move(mesh));
    return model;
}

// One bone batch of `bones` (node indices) over all faces.
void one_batch(PODMesh& mesh, const std::vector<uint32_t>& bones) {
    mesh.bone_batches = bones;
    mesh.bone_batch_bone_counts = {static_cast<uint32_t>(bones.size())};
    mesh.bone_batch_offsets = {0};
    mesh.max_bones_per_batch = static_cast<uint32_t>(bones.size());
}

TEST(PodPose, ClockEvaluatesTheFramePosition) {
    const auto model = read_pod(animated_pod_file());
    ASSERT_NE(model, nullptr);
    PodPose pose;
    pose.load(*model, 0);
    EXPECT_EQ(pose.get_fps(), 2.0f);
    EXPECT_EQ(pose.get_seconds_per_frame(), 0.5f);
    EXPECT_EQ(pose.get_frame_count(), 4u);
    ASSERT_TRUE(pose.set_current_time(2.5f * pose.get_seconds_per_frame()));
    pose.update_pose(*model, {});
    expect_point(pose.get_bone_matrices()[0], glm::vec3(0), glm::vec3(2.5f, 0, 0));  // frame 2 at 0.5
    EXPECT_FALSE(pose.is_skinned());
    EXPECT_TRUE(pose.get_offset_matrices().empty());
}

TEST(PodPose, CurrentTimeOutsideItsRangeIsRefused) {
    const auto model = read_pod(animated_pod_file());
    PodPose pose;
    pose.load(*model, 0);
    LogCapture log;
    for (float bad : {-1.0f, std::nanf(""), INFINITY, 1e30f}) EXPECT_FALSE(pose.set_current_time(bad)) << bad;
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(pose.get_current_time(), 0.0f);
}

TEST(PodPose, SkinnedBarBendsWithItsBone) {
    const auto model = read_pod(animated_pod_file());
    PodPose pose;
    pose.load(*model, 1);
    ASSERT_TRUE(pose.is_skinned());
    ASSERT_EQ(pose.get_bone_matrices().size(), 2u);
    // At load the bones are in their bind pose: no vertex moves.
    expect_point(pose.get_bone_matrices()[1], glm::vec3(2, 0, 0), glm::vec3(2, 0, 0));
    expect_point(pose.get_offset_matrices()[1], glm::vec3(2, 0, 0), glm::vec3(1, 0, 0));
    ASSERT_TRUE(pose.set_current_time(3.0f * pose.get_seconds_per_frame()));
    pose.update_pose(*model, {});
    expect_point(pose.get_bone_matrices()[0], glm::vec3(0.5f, 0, 0), glm::vec3(0.5f, 0, 0));
    expect_point(pose.get_bone_matrices()[1], glm::vec3(2, 0, 0), glm::vec3(1, -1, 0));
}

TEST(PodPose, BoundsOfAMeshOnBoneZeroFollowThatBoneWithEveryCorner) {
    // A 2 x 2 x 0 box, every vertex on bone 0 of a batch of two bones; 32-bit faces, where only the
    // second face reaches the vertex at y = 2.
    PODMesh mesh = skinned_mesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 2, 0}}, {0, 0, 0, 0}, {0, 1, 2, 0, 2, 3}, 17);
    one_batch(mesh, {1, 2});
    PODModel model = one_mesh_model(3, std::move(mesh));
    model.nodes[2].parent_index = 1;
    // Bone 1 (node 1) turns an eighth about z from frame 1 on.
    const float s = std::sin(glm::radians(22.5f));
    const float c = std::cos(glm::radians(22.5f));
    model.nodes[1].animation.rotations = {0, 0, 0, 1, 0, 0, s, c};
    model.nodes[1].animation.flags = PODNodeAnimation::k_rotation;
    model.num_frames = 2;
    model.init_world_matrix_cache();

    PodPose pose;
    pose.load(model, 0);
    ASSERT_EQ(pose.get_bone_boxes().size(), 1u);
    ASSERT_EQ(pose.get_bone_boxes()[0].size(), 2u);
    EXPECT_TRUE(pose.get_bone_boxes()[0][0].is_valid());
    EXPECT_FALSE(pose.get_bone_boxes()[0][1].is_valid());
    PodNodeBox box = pose.get_bounds();
    expect_vec(box.centre, glm::vec3(1, 1, 0));
    expect_vec(box.half_extents, glm::vec3(1, 1, 0));

    ASSERT_TRUE(pose.set_current_time(pose.get_seconds_per_frame()));
    pose.update_pose(model, {});
    box = pose.get_bounds();
    // The box turned 45 degrees the other way round from the stored quaternion (clockwise): its
    // corners (0, 2) and (2, 0) move to the extremes a box of its min and max corners would miss.
    const float h = std::sqrt(0.5f);
    glm::vec3 lo(0.0f), hi(0.0f);
    for (const glm::vec3& corner : {glm::vec3(0, 0, 0), glm::vec3(2, 0, 0), glm::vec3(2, 2, 0), glm::vec3(0, 2, 0)}) {
        const glm::vec3 p(h * corner.x + h * corner.y, -h * corner.x + h * corner.y, 0);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    expect_vec(box.centre, (lo + hi) * 0.5f);
    expect_vec(box.half_extents, (hi - lo) * 0.5f);
}

TEST(PodPose, SkinnedWorldMemoCoversEveryNodeOfALargeModel) {
    // A chain of 3000 nodes: the bone is the last, far past a fixed table of 2048, and its world
    // matrix is the walk of the whole chain, each link one step along x.
    constexpr uint32_t k_nodes = 3000;
    PODMesh mesh = skinned_mesh({{0, 0, 0}}, {0}, {0, 0, 0}, 3);
    one_batch(mesh, {k_nodes - 1});
    PODModel model = one_mesh_model(k_nodes, std::move(mesh));
    for (uint32_t i = 2; i < k_nodes; ++i) {
        model.nodes[i].parent_index = static_cast<int32_t>(i - 1);
        model.nodes[i].animation.positions = {0, 0, 0, 1, 0, 0};
        model.nodes[i].animation.flags = PODNodeAnimation::k_position;
    }
    model.num_frames = 2;
    model.init_world_matrix_cache();

    PodPose pose;
    pose.load(model, 0);
    ASSERT_TRUE(pose.set_current_time(pose.get_seconds_per_frame()));
    pose.update_pose(model, {});
    expect_point(pose.get_bone_matrices()[0], glm::vec3(0), glm::vec3(k_nodes - 2, 0, 0));
    expect_point(pose.get_node_world_matrix(model, 1500, 1, 0, {}), glm::vec3(0), glm::vec3(1499, 0, 0));
}

TEST(PodPose, ParentEntityDecidesTheMatrixUnderTheNodesParent) {
    // Node 0 (the skinned mesh) and node 1 (its bone) both hang under node 2.
    PODMesh mesh = skinned_mesh({{0, 0, 0}}, {0}, {0, 0, 0}, 3);
    one_batch(mesh, {1});
    PODModel model = one_mesh_model(3, std::move(mesh));
    model.nodes[0].parent_index = 2;
    model.nodes[1].parent_index = 2;
    model.nodes[1].animation.positions = {0, 5, 0};
    model.init_world_matrix_cache();
    PodPose pose;
    pose.load(model, 0);

    // A parent entity that draws no node: the bone keeps its matrix (identity the first frame).
    pose.update_pose(model, {true, nullptr});
    expect_point(pose.get_node_world_matrix(model, 1, 0, 0, {true, nullptr}), glm::vec3(0), glm::vec3(0));
    // No parent entity: the bone's own transform.
    pose.update_pose(model, {false, nullptr});
    expect_point(pose.get_node_world_matrix(model, 1, 0, 0, {}), glm::vec3(0), glm::vec3(0, 5, 0));
    // A parent entity that draws a node: under its matrix.
    const glm::mat4 parent = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
    pose.update_pose(model, {true, &parent});
    expect_point(pose.get_node_world_matrix(model, 1, 0, 0, {true, &parent}), glm::vec3(0), glm::vec3(10, 5, 0));
    // Then one that draws none again: the last matrix stays.
    pose.update_pose(model, {true, nullptr});
    expect_point(pose.get_node_world_matrix(model, 1, 0, 0, {true, nullptr}), glm::vec3(0), glm::vec3(10, 5, 0));
}

TEST(PodPose, RigidNodeUnderAParentEntity) {
    PODModel model;
    model.num_mesh_nodes = 1;
    model.nodes.resize(2);
    model.nodes[0].parent_index = 1;
    model.nodes[0].animation.positions = {1, 0, 0};
    model.nodes[0].animation.scales = {2, 1, 1, 0, 0, 0, 0};
    model.init_world_matrix_cache();
    PodPose pose;
    pose.load(model, 0);
    pose.update_pose(model, {true, nullptr});  // the parent entity draws no node
    expect_point(pose.get_bone_matrices()[0], glm::vec3(1, 0, 0), glm::vec3(3, 0, 0));
    const glm::mat3 normal = pose.get_normal_matrices()[0];
    EXPECT_NEAR(normal[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(normal[1][1], 1.0f, 1e-6f);
    const glm::mat4 parent = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 4));
    pose.update_pose(model, {true, &parent});
    expect_point(pose.get_bone_matrices()[0], glm::vec3(1, 0, 0), glm::vec3(3, 0, 4));
}

TEST(PodPose, RigidBindBoxAndNoNode) {
    const auto model = read_pod(minimal_pod_file());
    PodPose pose;
    pose.load(*model, 0);
    const PodNodeBox box = pose.get_bounds();
    expect_vec(box.centre, glm::vec3(0.5f, 0.5f, 0));
    expect_vec(box.half_extents, glm::vec3(0.5f, 0.5f, 0));

    PodPose none;
    none.load(*model, 7);
    none.update_pose(*model, {});
    EXPECT_TRUE(none.get_bone_matrices().empty());
    expect_vec(none.get_bounds().half_extents, glm::vec3(0));
}

}  // namespace
}  // namespace ae::test
