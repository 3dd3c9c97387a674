// The soft-body render handler's updates against a stand-in glTF model: joint matrices of chains
// and patches, what reaches skinned and unskinned meshes, mesh-mode streams, and the target that
// is missing.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/ar_soft_body_render_handler.h"
#include "fake_models.h"
#include "support/test_support.h"

namespace {

using ae::ARSoftBodyRenderHandler;

// Compares the two matrices element by element within 1e-5 and labels any failure with `what` and
// the [column][row] index, because glm matrices are indexed by column first.
void expect_mat4(const glm::mat4& actual, const glm::mat4& expected, const std::string& what) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << what << " [" << c << "][" << r << "]";
    }
}

// The expected local matrix of a joint whose rotation stays identity: only column 3 carries the
// offset.
glm::mat4 translation(const glm::vec3& t) { return glm::translate(glm::mat4(1.0f), t); }

class SoftBodyRenderTest : public ae::test::ModelPhysicsTest {
protected:
    // A model on an entity of its own: a root node and one node per joint, joint k at node k + 1,
    // and one mesh, skinned or not.
    ae::test::FakeGltfModel& make_model(size_t joints, bool skinned) {
        entities.push_back(std::make_unique<ae::Entity>("model"));
        ae::test::FakeGltfModel& model = *ae::test::give_gltf(*entities.back());
        model.add_node("root", -1, glm::vec3(0));
        // Joints are added after the root, so joint k lands at node k + 1, the same mapping that
        // feed writes into joint_nodes.
        for (size_t k = 0; k < joints; ++k) model.add_node("joint" + std::to_string(k), 0, glm::vec3(0));
        model.add_primitive(skinned, 0, {}, {});
        return model;
    }
    // The rest positions as the skeleton, root at `root`; the nodes set to `positions`.
    static void feed(ARSoftBodyRenderHandler& handler, const std::vector<glm::vec3>& rest, const glm::vec3& root,
                     const std::vector<glm::vec3>& positions) {
        ae::PhysicsSkeleton skeleton;
        skeleton.joint_count = static_cast<int>(rest.size());
        skeleton.root_position = root;
        for (size_t k = 0; k < rest.size(); ++k) {
            // Rest positions are stored as points with w = 1.
            skeleton.rest_positions.emplace_back(rest[k], 1.0f);
            // Joint k drives node k + 1, matching the node order make_model builds.
            skeleton.joint_nodes[static_cast<int>(k)] = static_cast<uint16_t>(k + 1);
        }
        handler.set_skeleton(skeleton);
        // The node list is resized to the number of positions given, which may differ from the
        // joint count (the mesh-mode tests pass no joints at all).
        handler.resize_nodes(static_cast<int>(positions.size()));
        for (size_t i = 0; i < positions.size(); ++i) {
            handler.set_node_position(static_cast<int>(i), positions[i]);
            // Every normal is +y; the tests only check whether the normal list is empty, never its
            // values.
            handler.set_node_normal(static_cast<int>(i), glm::vec3(0, 1, 0));
        }
    }
};

TEST_F(SoftBodyRenderTest, AChainAtRestGivesIdentityRotationsAndTheRestOffsets) {
    ae::test::FakeGltfModel& model = make_model(4, true);
    ARSoftBodyRenderHandler handler(&model);
    handler.set_linear_skeleton_mode();
    const std::vector<glm::vec3> rest = {{0, 2, 0}, {0, 1.5f, 0}, {0.5f, 1, 0}, {0.5f, 0, 1}};
    const glm::vec3 root(0, 3, 0);
    // The nodes sit exactly at their rest positions, so no segment has turned.
    feed(handler, rest, root, rest);
    handler.update();
    // The first joint is placed relative to the root: (0, 2, 0) - (0, 3, 0) = (0, -1, 0).
    expect_mat4(model.nodes[1].local, translation(rest[0] - root), "first joint");
    for (size_t i = 1; i < rest.size(); ++i) {
        // Each later joint is offset from the joint before it, for example joint 2: (0.5, 1, 0) -
        // (0, 1.5, 0) = (0.5, -0.5, 0).
        expect_mat4(model.nodes[i + 1].local, translation(rest[i] - rest[i - 1]), "joint " + std::to_string(i));
    }
    // One update marks the pose dirty exactly once, however many joints it wrote.
    EXPECT_EQ(model.pose_dirty_marks, 1);
    // A skeleton update empties both node lists after using them.
    EXPECT_TRUE(handler.get_node_positions().empty());
    EXPECT_TRUE(handler.get_node_normals().empty());
}

TEST_F(SoftBodyRenderTest, ASegmentBentAQuarterTurnTurnsItsJointAnEighth) {
    ae::test::FakeGltfModel& model = make_model(2, true);
    ARSoftBodyRenderHandler handler(&model);
    handler.set_linear_skeleton_mode();
    // At rest joint 1 hangs below joint 0; now it lies beside it at the same distance: the segment
    // turned a quarter about +z, the joint an eighth.
    feed(handler, {{0, 0, 0}, {0, -1, 0}}, glm::vec3(0, 1, 0), {{0, 0, 0}, {1, 0, 0}});
    handler.update();
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 0, 1));
    glm::mat4 expected = turned;
    // The stored translation is the world offset (1, 0, 0) taken back through the joint's own
    // rotation, not the raw offset.
    expected[3] = glm::inverse(turned) * glm::vec4(1, 0, 0, 1);
    expect_mat4(model.nodes[2].local, expected, "bent joint");
    // Column 0's x entry of a rotation about z equals the cosine of its angle, so this checks the
    // angle directly.
    EXPECT_NEAR(std::acos(model.nodes[2].local[0][0]), glm::radians(45.0f), 1e-5f);
}

TEST_F(SoftBodyRenderTest, ShortestArcsOfTheLimitCases) {
    // The tolerance of 4 epsilon leaves room only for rounding, not for a real angle.
    const float e = std::numeric_limits<float>::epsilon();
    struct Case {
        const char* name;
        glm::vec3 a, b;
        glm::quat expected;  // w, x, y, z
    } cases[] = {
        {"equal", {1, 0, 0}, {1, 0, 0}, {1, 0, 0, 0}},
        {"within an epsilon of equal", {1, 0, 0}, glm::normalize(glm::vec3(1, 1e-4f, 0)), {1, 0, 0, 0}},
        {"opposite: about z x a", {1, 0, 0}, {-1, 0, 0}, {-4.371139e-8f, 0, 1, 0}},
        {"opposite along z: about x x a", {0, 0, 1}, {0, 0, -1}, {-4.371139e-8f, 0, -1, 0}},
        {"a quarter turn", {1, 0, 0}, {0, 1, 0}, {std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        const glm::quat q = ARSoftBodyRenderHandler::shortest_arc(c.a, c.b);
        EXPECT_NEAR(q.w, c.expected.w, 4 * e) << c.name;
        EXPECT_NEAR(q.x, c.expected.x, 4 * e) << c.name;
        EXPECT_NEAR(q.y, c.expected.y, 4 * e) << c.name;
        EXPECT_NEAR(q.z, c.expected.z, 4 * e) << c.name;
    }
    // Exact equality pins the half-turn's w to this float, not merely to a value near zero.
    EXPECT_EQ(ARSoftBodyRenderHandler::shortest_arc({1, 0, 0}, {-1, 0, 0}).w, -4.371139e-8f);
}

TEST_F(SoftBodyRenderTest, SegmentsWithoutADirectionKeepTheirRestRotation) {
    ae::test::FakeGltfModel& model = make_model(3, true);
    ARSoftBodyRenderHandler handler(&model);
    handler.set_linear_skeleton_mode();
    // Joints 0 and 1 rest at one place; segment 2 is turned exactly against its rest direction.
    feed(handler, {{0, 0, 0}, {0, 0, 0}, {0, -1, 0}}, glm::vec3(0), {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}});
    handler.update();
    // Nodes 2 and 3 carry joints 1 and 2; unlike shortest_arc's half turn above, both keep an
    // exact identity rotation here.
    for (int node = 2; node <= 3; ++node) {
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) EXPECT_EQ(model.nodes[node].local[c][r], c == r ? 1.0f : 0.0f) << node;
        }
        for (int c = 0; c < 4; ++c) {
            // All 16 entries, translations included, must be finite, so a zero-length direction
            // never leaks NaN into the matrix.
            for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(model.nodes[node].local[c][r]));
        }
    }
}

TEST_F(SoftBodyRenderTest, ArealNodesAtRestGiveTheirOffsetsFromTheRoot) {
    ae::test::FakeGltfModel& model = make_model(4, true);
    ARSoftBodyRenderHandler handler(&model);
    handler.set_areal_skeleton_mode();
    const std::vector<glm::vec3> rest = {{0, 5, 0}, {0.5f, 5, 0}, {0, 4.5f, 0}, {0.5f, 4.5f, 0}};
    const glm::vec3 root(0.25f, 5.5f, 0);
    feed(handler, rest, root, rest);
    handler.update();
    for (size_t i = 0; i < rest.size(); ++i) {
        // In areal mode every joint is offset from the root, not from its neighbour, for example
        // joint 3: (0.5, 4.5, 0) - (0.25, 5.5, 0) = (0.25, -1, 0).
        expect_mat4(model.nodes[i + 1].local, translation(rest[i] - root), "joint " + std::to_string(i));
    }
    EXPECT_EQ(model.pose_dirty_marks, 1);
}

TEST_F(SoftBodyRenderTest, AMovedEntityTakesTheNodesBackIntoModelSpace) {
    ae::test::FakeGltfModel& model = make_model(2, true);
    ARSoftBodyRenderHandler handler(&model);
    handler.set_areal_skeleton_mode();
    // The entity is rotated 90° about y and moved 3 along x; the nodes are carried into world
    // space by this matrix.
    const glm::mat4 world = glm::rotate(translation(glm::vec3(3, 0, 0)), glm::radians(90.0f), glm::vec3(0, 1, 0));
    const std::vector<glm::vec3> rest = {{1, 0, 0}, {2, 0, 0}};
    std::vector<glm::vec3> moved;
    for (const glm::vec3& p : rest) moved.emplace_back(world * glm::vec4(p, 1.0f));
    feed(handler, rest, glm::vec3(0), moved);
    // Given the same world matrix, the handler undoes it, so the joints come back to their rest
    // positions relative to a root at the origin.
    handler.set_world_matrix(world);
    handler.update();
    expect_mat4(model.nodes[1].local, translation(rest[0]), "joint 0");
    expect_mat4(model.nodes[2].local, translation(rest[1]), "joint 1");
}

TEST_F(SoftBodyRenderTest, WhatEachUpdateLeavesOnTheModel) {
    struct Case {
        const char* name;
        int mode;
        bool skinned;
        bool with_joints;
        int local_writes;
        int dirty_marks;
    } cases[] = {
        {"mode 0 only empties the lists", 0, true, true, 0, 0},
        {"an unskinned mesh is not written, the pose still marked", 2, false, true, 0, 1},
        {"an unskinned patch likewise", 3, false, true, 0, 1},
        {"no joints: no chain update at all", 2, true, false, 0, 0},
        {"no joints: no patch update at all", 3, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        ae::test::FakeGltfModel& model = make_model(2, c.skinned);
        ARSoftBodyRenderHandler handler(&model);
        // Mode 0 is what a handler has before any mode is set.
        if (c.mode == 2) handler.set_linear_skeleton_mode();
        if (c.mode == 3) handler.set_areal_skeleton_mode();
        const std::vector<glm::vec3> rest = {{0, 0, 0}, {0, -1, 0}};
        // The no-joints cases pass an empty rest list, so the skeleton has a joint count of 0
        // while nodes are still fed.
        feed(handler, c.with_joints ? rest : std::vector<glm::vec3>(), glm::vec3(0), rest);
        handler.update();
        EXPECT_EQ(model.local_writes, c.local_writes) << c.name;
        EXPECT_EQ(model.pose_dirty_marks, c.dirty_marks) << c.name;
        // No skeleton mode turns on the model-matrix override; only mesh mode does.
        EXPECT_FALSE(model.override_on) << c.name;
        EXPECT_TRUE(handler.get_node_positions().empty()) << c.name;
        EXPECT_TRUE(handler.get_node_normals().empty()) << c.name;
    }
}

TEST_F(SoftBodyRenderTest, WithoutATargetEveryUpdateLogsAndKeepsTheNodes) {
    ARSoftBodyRenderHandler handler(nullptr);
    handler.set_mesh_mode();
    ae::test::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        // Each frame refills the node list with one node.
        feed(handler, {}, glm::vec3(0), {{1, 2, 3}});
        handler.update();
    }
    const auto lines = log.matching("ARSoftBodyRenderHandler target is null");
    // One log line per update: the missing target is reported every time, not once.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].tag, "EngineLogger");
    // rfind with position 0 is true only when the text starts with this prefix.
    EXPECT_EQ(lines[0].text.rfind("(ar_soft_body_render_handler:", 0), 0u) << lines[0].text;
    // With no target the fed nodes are kept rather than emptied.
    EXPECT_EQ(handler.get_node_positions().size(), 1u);
}

TEST_F(SoftBodyRenderTest, MeshModeOverridesTheModelMatrixAndSkipsStreamsWithoutADynamicBuffer) {
    ae::test::FakeGltfModel& model = make_model(0, false);
    ae::SoftBodyVertexStream position;
    position.attribute = ae::SoftBodyVertexStream::POSITION;
    position.vertex_count = 2;
    // The normal stream copies the position stream's vertex count and handle and changes only its
    // attribute.
    ae::SoftBodyVertexStream normal = position;
    normal.attribute = ae::SoftBodyVertexStream::NORMAL;
    model.meshes[0].primitives[0].streams = {position, normal};
    ARSoftBodyRenderHandler handler(&model);
    handler.set_mesh_mode();
    ae::test::LogCapture log;
    feed(handler, {}, glm::vec3(0), {{0, 0, 0}, {1, 0, 0}});
    // The entity is moved 5 along x, yet the override below stays the identity: the nodes already
    // hold positions, so the model matrix must not move them again.
    handler.set_world_matrix(translation(glm::vec3(5, 0, 0)));
    handler.update();
    EXPECT_TRUE(model.override_on);
    expect_mat4(model.override_matrix, glm::mat4(1.0f), "override");
    // Both streams keep the handle they were created with, and such streams are skipped without a
    // log line.
    EXPECT_TRUE(log.lines().empty()) << "streams of handle 0xFFFF are skipped silently";
    EXPECT_TRUE(handler.get_node_positions().empty());
    // Mesh mode writes no joint matrices.
    EXPECT_EQ(model.local_writes, 0);
}

}  // namespace
