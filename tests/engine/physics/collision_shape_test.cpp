/*
 * Tests how ARPhysicsCollisionShape turns its settings and mesh parts into Bullet shapes:
 * primitives along their axes, the threshold on local scaling, triangle meshes, convex hulls and
 * soft-body index lists. make_part builds a PhysicsMeshPart with vertices on a unit grid and
 * indices packed index_size bytes each. bullet_triangle_count reads back how many triangles Bullet
 * was given by a built mesh shape. Parts whose byte blocks contradict their counts are skipped
 * with a log line, and a build that makes no Bullet shape leaves the state at BUILDING. The last
 * test checks that a collision object of type DYNAMIC_SOFT hands out no Bullet object.
 */
#include "engine/physics/ar_physics_collision_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/ar_physics_collision_object.h"
#include "support/test_support.h"

namespace {

using ae::PhysicsMeshPart;

// A part of `vertex_count` vertices on a unit grid and the given indices stored `index_size`
// bytes each.
std::unique_ptr<PhysicsMeshPart> make_part(uint64_t vertex_count, const std::vector<uint32_t>& indices,
                                           uint32_t index_size = 2) {
    auto part = std::make_unique<PhysicsMeshPart>();
    part->vertex_count = vertex_count;
    part->index_count = indices.size();
    part->index_size = index_size;
    for (uint64_t v = 0; v < vertex_count; ++v) {
        // Vertex v sits at (v % 2, (v / 2) % 2, v / 4), so v = 5 gives (1, 0, 1), and the first
        // four vertices make a unit square at z = 0.
        part->vertices.insert(part->vertices.end(), {float(v % 2), float((v / 2) % 2), float(v / 4)});
    }
    part->indices.resize(indices.size() * index_size);
    for (size_t i = 0; i < indices.size(); ++i) {
        // Only the low index_size bytes of each value are kept, so one-byte indices hold values up
        // to 255.
        std::memcpy(&part->indices[i * index_size], &indices[i], index_size);  // little endian host
    }
    return part;
}

// Triangles Bullet reads from a built triangle-mesh shape's interface.
int bullet_triangle_count(btCollisionShape* shape) {
    const btStridingMeshInterface* mesh = nullptr;
    if (auto* bvh = dynamic_cast<btBvhTriangleMeshShape*>(shape)) mesh = bvh->getMeshInterface();
    if (auto* gimpact = dynamic_cast<btGImpactMeshShape*>(shape)) mesh = gimpact->getMeshInterface();
    // A shape that is neither a BVH nor a GImpact triangle mesh, a null shape among them, gives
    // -1.
    if (!mesh) return -1;
    int total = 0;
    for (int i = 0; i < mesh->getNumSubParts(); ++i) {
        // Sums the triangles of every subpart, reading the interface as a
        // btTriangleIndexVertexArray.
        total += static_cast<const btTriangleIndexVertexArray*>(mesh)->getIndexedMeshArray()[i].m_numTriangles;
    }
    return total;
}

TEST(CollisionShapeTest, PrimitivesTakeTheirSizesAlongTheirAxis) {
    ae::ARPhysicsCollisionShape shape;
    shape.set_kind(ae::CYLINDER_X);
    // Radius 0.5 and length 2 along X give half extents (1, 0.5, 0.5), so the length is halved on
    // the kind's own axis.
    shape.build_cylinder(0.5f, 2.0f);
    ASSERT_EQ(shape.get_state(), ae::SHAPE_READY);
    const btVector3 half = static_cast<btCylinderShape*>(shape.get_bt_shape())->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(half.x(), 1.0f);
    EXPECT_FLOAT_EQ(half.y(), 0.5f);
    EXPECT_FLOAT_EQ(half.z(), 0.5f);

    ae::ARPhysicsCollisionShape wrong;
    wrong.set_kind(ae::SPHERE);
    // A cone build on a sphere kind is refused, and no Bullet shape exists afterwards.
    wrong.build_cone(1.0f, 1.0f);
    EXPECT_EQ(wrong.get_state(), ae::BUILDING) << "a kind outside the family builds nothing";
    EXPECT_EQ(wrong.get_bt_shape(), nullptr);
}

TEST(CollisionShapeTest, ScalingMovesOnlyByAHundredthOrMore) {
    ae::ARPhysicsCollisionShape shape;
    shape.build_box(1.0f, 1.0f, 1.0f);
    // 1.005 differs from the current 1 by less than 0.01, so Bullet keeps 1, while 1.01 does reach
    // it.
    shape.set_local_scaling(1.005f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(shape.get_bt_shape()->getLocalScaling().x(), 1.0f);
    shape.set_local_scaling(1.01f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(shape.get_bt_shape()->getLocalScaling().x(), 1.01f);
    // Zero or not finite never reaches Bullet; the last usable scaling stays.
    shape.set_local_scaling(0.0f, 0.0f, 0.0f);
    shape.set_local_scaling(std::nanf(""), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(shape.get_bt_shape()->getLocalScaling().x(), 1.01f);
}

TEST(CollisionShapeTest, GatheredIndicesFollowTheVerticesOfEarlierParts) {
    ae::ARPhysicsCollisionShape shape;
    shape.mesh_parts().push_back(make_part(4, {0, 1, 2, 1, 2, 3}));
    // The second part's indices are shifted by the first part's four vertices, so its first
    // triangle 0, 1, 2 becomes 4, 5, 6.
    shape.mesh_parts().push_back(make_part(4, {0, 1, 2, 0, 1, 3, 3}));
    shape.gather_soft_mesh();
    const std::vector<int>& indices = shape.get_soft_indices();
    ASSERT_EQ(indices.size(), 12u) << "7 indices give two triangles; the seventh is ignored";
    EXPECT_EQ(std::vector<int>(indices.begin() + 6, indices.begin() + 9), (std::vector<int>{4, 5, 6}));
    // Eight vertices of three floats each.
    EXPECT_EQ(shape.get_soft_vertices().size(), 24u);
}

TEST(CollisionShapeTest, ByteIndicesReachTriangleMeshesOnly) {
    for (ae::PhysicsType type : {ae::STATIC, ae::DYNAMIC}) {
        ae::ARPhysicsCollisionShape shape;
        // Indices stored one byte each.
        shape.mesh_parts().push_back(make_part(4, {0, 1, 2, 1, 2, 3}, 1));
        shape.build_mesh_shape(type);
        ASSERT_EQ(shape.get_state(), ae::SHAPE_READY);
        EXPECT_EQ(bullet_triangle_count(shape.get_bt_shape()), 2) << "type " << type;
    }
    ae::ARPhysicsCollisionShape hull;
    hull.mesh_parts().push_back(make_part(4, {0, 1, 2, 1, 2, 3}, 1));
    // The hull and the soft gatherer take nothing from one-byte indices: the hull ends with no
    // points and the index list stays empty.
    hull.build_convex_hull();
    EXPECT_EQ(static_cast<btConvexHullShape*>(hull.get_bt_shape())->getNumPoints(), 0);
    ae::ARPhysicsCollisionShape soft;
    soft.mesh_parts().push_back(make_part(4, {0, 1, 2}, 1));
    soft.gather_soft_mesh();
    EXPECT_TRUE(soft.get_soft_indices().empty());
}

TEST(CollisionShapeTest, ATranslatedPartMovesItsOwnVertices) {
    ae::ARPhysicsCollisionShape shape;
    shape.mesh_parts().push_back(make_part(4, {0, 1, 2}));
    // Part 0 is lifted by 10 on Y; vertices[1] is the y of its first vertex, 0 before the build.
    shape.mesh_parts()[0]->transform = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 10.0f, 0.0f));
    shape.mesh_parts().push_back(make_part(4, {0, 1, 2}));
    shape.build_mesh_shape(ae::STATIC);
    EXPECT_FLOAT_EQ(shape.mesh_parts()[0]->vertices[1], 10.0f);
    EXPECT_FLOAT_EQ(shape.mesh_parts()[1]->vertices[1], 0.0f) << "an identity part is left as it is";
}

TEST(CollisionShapeTest, ADynamicMeshWithoutPartsStaysBuilding) {
    ae::test::LogCapture log;
    ae::ARPhysicsCollisionShape shape;
    // With no parts the dynamic mesh makes no Bullet shape and logs both of the failure lines
    // checked below.
    shape.build_mesh_shape(ae::DYNAMIC);
    EXPECT_EQ(shape.get_state(), ae::BUILDING);
    EXPECT_EQ(shape.get_bt_shape(), nullptr);
    EXPECT_TRUE(log.contains("create mesh physics shape failed!\n"));
    EXPECT_TRUE(log.contains("create mesh physics shape failed!!!\n"));

    ae::test::LogCapture hull_log;
    ae::ARPhysicsCollisionShape hull;
    hull.build_convex_hull();
    EXPECT_EQ(hull.get_state(), ae::SHAPE_READY) << "a hull without parts is an empty hull";
    // The hull logs the two-bang line exactly once, under the engine's logger tag.
    const auto lines = hull_log.matching("create mesh physics shape failed!\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "EngineLogger");
}

// Parts whose bytes disagree with their counts come from case content. Each is skipped with one
// line and the sound part beside it still builds; Bullet and the gatherer never read past a block.
TEST(CollisionShapeTest, PartsThatDisagreeWithThemselvesAreSkipped) {
    struct Case {
        const char* what;
        void (*spoil)(PhysicsMeshPart&);
    };
    // Indices are two bytes each, so setting byte 2 gives the second index the value 4, one past
    // the last vertex. vertices[4] is the y of vertex 1. Six indices need 12 bytes but only 4
    // remain after the resize, and 400 vertices need 1200 floats against the 12 stored.
    const Case cases[] = {
        {"index at the vertex count", [](PhysicsMeshPart& p) { p.indices[2] = 4; }},
        {"index far past the vertices",
         [](PhysicsMeshPart& p) {
             // Bytes 4 and 5 form the third index, 0x7fff on a little-endian host.
             p.indices[4] = 0xff;
             p.indices[5] = 0x7f;
         }},
        {"position not a number", [](PhysicsMeshPart& p) { p.vertices[4] = std::nanf(""); }},
        {"position infinite", [](PhysicsMeshPart& p) { p.vertices[0] = std::numeric_limits<float>::infinity(); }},
        {"index block shorter than its count", [](PhysicsMeshPart& p) { p.indices.resize(4); }},
        {"vertex block shorter than its count", [](PhysicsMeshPart& p) { p.vertex_count = 400; }},
        {"index size of 8", [](PhysicsMeshPart& p) { p.index_size = 8; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every build path gets the same spoiled part followed by a sound one-triangle part.
        for (int build = 0; build < 4; ++build) {
            ae::test::LogCapture log;
            ae::ARPhysicsCollisionShape shape;
            shape.mesh_parts().push_back(make_part(4, {0, 1, 2, 1, 2, 3}));
            c.spoil(*shape.mesh_parts()[0]);
            shape.mesh_parts().push_back(make_part(4, {0, 1, 2}));
            if (build == 0) shape.build_mesh_shape(ae::STATIC);
            if (build == 1) shape.build_mesh_shape(ae::DYNAMIC);
            if (build == 2) shape.build_convex_hull();
            if (build == 3) shape.gather_soft_mesh();
            EXPECT_TRUE(log.contains("create mesh physics shape failed!!\n")) << "build " << build;
            // Only the sound part is built, and its soft indices start at 0, so a skipped part
            // adds nothing to the vertex offset.
            if (build < 2) {
                EXPECT_EQ(bullet_triangle_count(shape.get_bt_shape()), 1) << "build " << build;
            } else if (build == 2) {
                EXPECT_EQ(static_cast<btConvexHullShape*>(shape.get_bt_shape())->getNumPoints(), 3);
            } else {
                EXPECT_EQ(shape.get_soft_indices(), (std::vector<int>{0, 1, 2}));
            }
        }
    }
}

// The per-point box of a hull is quadratic in the index count: this build does not finish within
// the test's time limit unless the box is computed once.
TEST(CollisionShapeTest, ALargeHullBuildsItsBoxOnce) {
    constexpr uint32_t vertices = 1000;
    std::vector<uint32_t> indices(300000);
    // Index i points at vertex (i * 7) % 1000, and every index becomes one hull point, 300000 in
    // all.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint32_t>((i * 7) % vertices);
    ae::ARPhysicsCollisionShape shape;
    shape.mesh_parts().push_back(make_part(vertices, indices, 4));
    shape.build_convex_hull();
    auto* hull = static_cast<btConvexHullShape*>(shape.get_bt_shape());
    ASSERT_EQ(hull->getNumPoints(), 300000);
    btVector3 low, high;
    hull->getAabb(btTransform::getIdentity(), low, high);
    // The highest vertex, 999, has z = 999 / 4 = 249 under make_part's integer division.
    EXPECT_NEAR(high.z(), 249.0f, 0.1f) << "the box reaches the last point's row";
}

TEST(CollisionShapeTest, ASoftObjectHandsOutNoRigidBody) {
    ae::ARPhysicsCollisionObject object;
    object.build_box(1, 1, 1);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, object.get_bt_shape());
    object.set_rigid_body(new btRigidBody(info));
    // Until the type changes, the Bullet object is the rigid body.
    EXPECT_EQ(object.get_bt_object(), static_cast<btCollisionObject*>(object.get_rigid_body()));
    object.set_physics_type(ae::DYNAMIC_SOFT);
    // DYNAMIC_SOFT hides the rigid body that was set, so no Bullet object comes back.
    EXPECT_EQ(object.get_bt_object(), nullptr);
}

}  // namespace
