// The built-in shapes: what each mesh describes, the sphere's grid, the shared plane name and the
// kinds outside the set. Drawing them is checked with the renderer's meshes.
#include "engine/resource/builtin_primitives.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/resource/sphere.h"

namespace ae {
namespace {

// Steps index * vertex_stride bytes into the untyped vertex array and reads three floats there, so
// it returns the position only when position is the first attribute of the format; with a stride
// of 32, vertex 2 starts at byte 64.
glm::vec3 vertex_position(const MeshBufferDesc& desc, uint32_t index) {
    const auto* floats = reinterpret_cast<const float*>(static_cast<const char*>(desc.vertices) +
                                                         index * desc.vertex_stride);
    return {floats[0], floats[1], floats[2]};
}

// Each test gets a freshly built set, because get_mesh gives meshes only after build() has run, as
// the unbuilt case below shows.
class BuiltinPrimitivesTest : public ::testing::Test {
protected:
    void SetUp() override { primitives.build(); }
    BuiltinPrimitives primitives;
};

TEST_F(BuiltinPrimitivesTest, EachKindDescribesItsShape) {
    // One row per kind: the expected mesh name, vertex format, stride in bytes, vertex and index
    // counts, and draw mode. Strides 12 and 32 are three and eight floats, and the sphere's 900
    // vertices and 5400 indices are 900 * 6.
    const struct {
        int kind;
        const char* name;
        uint32_t format;
        uint64_t stride;
        uint32_t vertices;
        uint32_t indices;
        uint32_t draw_mode;
    } cases[] = {
        {PRIMITIVE_LINE, "BUILTIN_line", VERTEX_P, 12, 2, 0, k_gl_lines},
        {PRIMITIVE_CUBE, "BUILTIN_cube", VERTEX_P_N_T, 32, 24, 36, k_gl_triangles},
        {PRIMITIVE_QUAD, "BUILTIN_plane", VERTEX_P_N_T, 32, 4, 6, k_gl_triangles},
        {PRIMITIVE_SPHERE, "BUILTIN_sphere", VERTEX_P_N_T, 32, 900, 5400, k_gl_triangles},
        {PRIMITIVE_SKYBOX, "BUILTIN_skybox", VERTEX_P, 12, 36, 0, k_gl_triangles},
        {PRIMITIVE_CANVAS, "BUILTIN_plane", VERTEX_P_N_T, 32, 4, 6, k_gl_triangles},
    };
    for (const auto& c : cases) {
        // Failures inside the loop name the kind being checked.
        SCOPED_TRACE(c.kind);
        const std::shared_ptr<Mesh> mesh = primitives.get_mesh(c.kind);
        // An ASSERT here ends the whole test, not just this row, so the lines below never
        // dereference a null mesh.
        ASSERT_NE(mesh, nullptr);
        const MeshBufferDesc& desc = mesh->get_buffer_desc();
        EXPECT_EQ(mesh->get_name(), c.name);
        EXPECT_EQ(desc.vertex_format, c.format);
        EXPECT_EQ(desc.vertex_stride, c.stride);
        EXPECT_EQ(desc.vertex_count, c.vertices);
        EXPECT_EQ(desc.index_count, c.indices);
        EXPECT_EQ(desc.draw_mode, c.draw_mode);
        // Every built-in uses 16-bit indices, so the wide flag is 0 and each index takes 2 bytes.
        EXPECT_EQ(desc.wide_indices, 0u);
        EXPECT_EQ(desc.index_size, 2u);
        EXPECT_EQ(desc.vertex_usage, k_gl_static_draw);
        // Borrowed: the arrays live in the primitive.
        EXPECT_FALSE(mesh->owns_data());
    }
    // Quad and canvas share a name but not a mesh.
    EXPECT_NE(primitives.get_mesh(PRIMITIVE_QUAD), primitives.get_mesh(PRIMITIVE_CANVAS));
    // The skybox is drawn from its vertices alone.
    EXPECT_EQ(primitives.get_mesh(PRIMITIVE_SKYBOX)->get_buffer_desc().indices, nullptr);
    // The line keeps an index pair for indexed layouts but counts none.
    EXPECT_NE(primitives.get_mesh(PRIMITIVE_LINE)->get_buffer_desc().indices, nullptr);
}

TEST_F(BuiltinPrimitivesTest, KindsOutsideTheSetGiveNothing) {
    // Negative kinds and kinds past the set both give null.
    for (int kind : {-1, 6, 7, 1000}) EXPECT_EQ(primitives.get_mesh(kind), nullptr) << kind;
    // A set that was never built gives null too, and so does one after destroy().
    BuiltinPrimitives unbuilt;
    EXPECT_EQ(unbuilt.get_mesh(PRIMITIVE_CUBE), nullptr);
    primitives.destroy();
    EXPECT_EQ(primitives.get_mesh(PRIMITIVE_CUBE), nullptr);
}

TEST_F(BuiltinPrimitivesTest, SphereRunsPoleToPoleWithADegenerateTail) {
    const MeshBufferDesc& desc = primitives.get_mesh(PRIMITIVE_SPHERE)->get_buffer_desc();
    // Vertex 0 is the bottom pole and vertex 899 the top pole, so the grid runs from y = -0.5 to y
    // = +0.5.
    const glm::vec3 first = vertex_position(desc, 0);
    const glm::vec3 last = vertex_position(desc, 899);
    EXPECT_NEAR(first.x, 0.0f, 1e-6f);
    EXPECT_NEAR(first.y, -0.5f, 1e-6f);
    EXPECT_NEAR(first.z, 0.0f, 1e-6f);
    EXPECT_NEAR(last.x, 0.0f, 1e-6f);
    EXPECT_NEAR(last.y, 0.5f, 1e-6f);
    EXPECT_NEAR(last.z, 0.0f, 1e-6f);
    // Indices are read as uint16_t because every built-in has an index_size of 2.
    const auto* indices = static_cast<const uint16_t*>(desc.indices);
    // 29 x 29 quads of two triangles are written; the remaining 354 entries stay 0.
    const uint32_t written = 29 * 29 * 6;
    // Worked count: 5400 - 29 * 29 * 6 = 5400 - 5046 = 354. The index count is sized as vertices *
    // 6, but only the quads between 30 rings and 30 sectors are filled.
    ASSERT_EQ(desc.index_count - written, 354u);
    // The ASSERT stops at the first nonzero tail entry, so a bad tail reports one index instead of
    // hundreds.
    for (uint32_t i = written; i < desc.index_count; ++i) ASSERT_EQ(indices[i], 0) << i;
    // The first quad: ring 0 sector 0, ring 1 sector 0, ring 1 sector 1, then ring 0 sector 1.
    const uint16_t first_quad[6] = {0, 30, 31, 0, 31, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[i], first_quad[i]) << i;
    // Every vertex lies on the radius, and the seam repeats the first sector's position.
    for (uint32_t v = 0; v < desc.vertex_count; ++v) {
        // The check uses a 1e-5 tolerance on the distance from the origin, which here is the
        // radius of 0.5.
        ASSERT_NEAR(glm::length(vertex_position(desc, v)), 0.5f, 1e-5f) << v;
    }
    // Ring 15 starts at vertex 450, so its sector 29 is vertex 479. A ring away from the poles is
    // used because there distinct sectors would lie visibly apart.
    const glm::vec3 seam = vertex_position(desc, 15 * 30 + 29);
    const glm::vec3 start = vertex_position(desc, 15 * 30);
    EXPECT_NEAR(glm::length(seam - start), 0.0f, 1e-5f);
}

TEST_F(BuiltinPrimitivesTest, FacesWindOutwardAndTheSkyboxInward) {
    // The right-hand normal of each cube triangle points away from the centre.
    const MeshBufferDesc& cube = primitives.get_mesh(PRIMITIVE_CUBE)->get_buffer_desc();
    const auto* indices = static_cast<const uint16_t*>(cube.indices);
    // Steps three indices at a time, so the 36 indices give 12 triangles. The cross product is
    // each triangle's right-hand normal, and with the cube centred at the origin the centroid
    // points outward, so a positive dot means the face winds counter-clockwise from outside.
    for (uint32_t t = 0; t < cube.index_count; t += 3) {
        const glm::vec3 a = vertex_position(cube, indices[t]);
        const glm::vec3 b = vertex_position(cube, indices[t + 1]);
        const glm::vec3 c = vertex_position(cube, indices[t + 2]);
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0.0f) << t;
    }
    const MeshBufferDesc& sky = primitives.get_mesh(PRIMITIVE_SKYBOX)->get_buffer_desc();
    const glm::vec3 a = vertex_position(sky, 0);
    const glm::vec3 n = glm::normalize(glm::cross(vertex_position(sky, 1) - a, vertex_position(sky, 2) - a));
    // This is an exact float comparison: the first skybox triangle must normalize to exactly +z.
    EXPECT_EQ(n, glm::vec3(0, 0, 1));
    // The skybox has no indices, so each three consecutive vertices form a triangle. A negative
    // dot means every face winds toward the centre.
    for (uint32_t t = 0; t < sky.vertex_count; t += 3) {
        const glm::vec3 p = vertex_position(sky, t);
        const glm::vec3 q = vertex_position(sky, t + 1);
        const glm::vec3 r = vertex_position(sky, t + 2);
        EXPECT_LT(glm::dot(glm::cross(q - p, r - p), (p + q + r) / 3.0f), 0.0f) << t;
    }
}

TEST(SphereTest, RebuildRefusesGridsItCannotIndexAndKeepsTheMesh) {
    Sphere sphere;
    // A default-constructed sphere has no kind and no mesh until a rebuild succeeds.
    EXPECT_EQ(sphere.get_kind(), PRIMITIVE_NONE);
    EXPECT_EQ(sphere.get_mesh(), nullptr);
    // A 3 x 4 grid gives 12 vertices, and vertex 11 is the top pole at y = radius = 2.
    ASSERT_TRUE(sphere.rebuild(3, 4, 2.0f));
    const std::shared_ptr<Mesh> mesh = sphere.get_mesh();
    EXPECT_EQ(sphere.get_kind(), PRIMITIVE_SPHERE);
    EXPECT_EQ(mesh->get_buffer_desc().vertex_count, 12u);
    EXPECT_NEAR(vertex_position(mesh->get_buffer_desc(), 11).y, 2.0f, 1e-6f);
    // Each pair is refused: a side of 1 or less, or a side above 256. {257, 2} has only 514
    // vertices yet is still refused, so the limit applies to each side, not to their product.
    for (const auto& sides : {std::pair<int, int>{1, 30}, {30, 1}, {0, 0}, {-4, 10}, {257, 2}, {256, 257}}) {
        EXPECT_FALSE(sphere.rebuild(sides.first, sides.second, 1.0f)) << sides.first << "x" << sides.second;
    }
    // Refused rebuilds leave the mesh from the last successful rebuild in place.
    EXPECT_EQ(sphere.get_mesh(), mesh);
    // 256 x 256 still fits 16-bit indices.
    EXPECT_TRUE(sphere.rebuild(256, 256, 1.0f));
}

TEST(ResourceManagerPrimitivesTest, TheManagerBuildsTheSetOnceOnFirstUse) {
    // The first call makes the set and builds it, so callers never call build() themselves. The
    // second call returns the same pointer.
    BuiltinPrimitives* set = ResourceManager::get_instance()->get_builtin_primitives();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(ResourceManager::get_instance()->get_builtin_primitives(), set);
    EXPECT_EQ(set->get_mesh(PRIMITIVE_CUBE)->get_name(), "BUILTIN_cube");
}

}  // namespace
}  // namespace ae
