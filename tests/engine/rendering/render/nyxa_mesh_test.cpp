// Renderer meshes: layouts of the vertex types, static and dynamic uploads into device buffers,
// bounds, index widths and refusals, drawn for real.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/rendering/render/nyxa_mesh.h"
#include "engine_fixture.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Every picture is a 32x32 target.
constexpr int k_side = 32;

// Position, normal, texture coordinate (vertex type 3).
std::vector<float> quad(float x0, float y0, float x1, float y1, float z = 0) {
    return {x0, y0, z, 0, 0, 1, 0, 0, x1, y0, z, 0, 0, 1, 1, 0, x0, y1, z, 0, 0, 1, 0, 1, x1, y1, z, 0, 0, 1, 1, 1};
}

// Vertices as the dynamic path takes them: a device memory block.
void* block_of(const std::vector<float>& floats) {
    // gfx::copy returns a const block; the cast lets it pass through fill_nyxa_mesh_raw's untyped
    // vertex pointer, which the dynamic path reads as a block.
    return const_cast<gfx::Memory*>(gfx::copy(floats.data(), uint32_t(floats.size() * sizeof(float))));
}

class NyxaMeshTest : public EngineTest {
protected:
    void TearDown() override {
        // The mesh's device buffers are released on the GL side before the base fixture tears
        // down.
        on_gl([&] { mesh.reset(); });
        EngineTest::TearDown();
    }
    bool fill(std::vector<float> vertices, uint32_t count, uint32_t usage = k_gl_static_draw, uint32_t type = 3) {
        // Uses stride 32, no indices and static index usage; the final 0 keeps 16-bit indices,
        // whereas 1 makes them 32-bit in FourByteIndicesMakeThirtyTwoBitIndexBuffers.
        return fill_nyxa_mesh_raw(mesh, usage == k_gl_dynamic_draw ? block_of(vertices) : vertices.data(), count, 32,
                                  nullptr, 0, type, 0, usage, k_gl_static_draw, 0);
    }
    // Draws the mesh's first buffer, with its indices when it has some, in white on a black view 0.
    std::vector<uint8_t> draw_white() {
        gfx::TextureHandle colour = target(0, k_side, k_side);
        const char* fragment = R"(#version 300 es
precision highp float;
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";
        const char* vertex = R"(#version 300 es
in vec3 a_position;
in vec3 a_normal;
in vec2 a_texcoord0;
uniform mat4 u_modelViewProj;
void main() { gl_Position = u_modelViewProj * vec4(a_position + 0.0 * a_normal + vec3(0.0 * a_texcoord0, 0.0), 1.0); }
)";
        on_gl([&] {
            program = make_program(vertex, fragment);
            const VertexBuffer& buffer = *mesh->vertex_buffers.front();
            // Picks the static or dynamic device handle by the buffer's kind; the index buffer
            // below is chosen the same way.
            if (buffer.handles->kind == VBHandle::Dynamic) {
                gfx::set_vertex_buffer(0, buffer.handles->dynamic_handle, buffer.start, buffer.count);
            } else {
                gfx::set_vertex_buffer(0, buffer.handles->static_handle, buffer.start, buffer.count);
            }
            if (mesh->index_buffer) {
                const IndexBuffer& indices = *mesh->index_buffer;
                if (indices.handles->kind == VBHandle::Dynamic) {
                    gfx::set_index_buffer(indices.handles->dynamic_handle, indices.start, indices.count);
                } else {
                    gfx::set_index_buffer(indices.handles->static_handle, indices.start, indices.count);
                }
            } else {
                // Without indices the four vertices are drawn as a triangle strip; with indices
                // the state has no primitive bit.
                gfx::set_state(gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A | gfx::STATE_PT_TRISTRIP);
            }
            if (mesh->index_buffer) gfx::set_state(gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A);
            gfx::submit(0, program);
        });
        // The target is read back after the submit above has been run.
        std::vector<uint8_t> pixels = texels(colour, k_side, k_side);
        on_gl([&] { gfx::destroy(program); });
        return pixels;
    }
    // Each test starts from an empty mesh.
    std::shared_ptr<NyxaMesh> mesh = std::make_shared<NyxaMesh>();
    gfx::ProgramHandle program;
};

TEST(NyxaVertexLayout, TypesGiveTheirAttributesAndStrides) {
    struct Case {
        uint32_t type;
        uint16_t stride;
        std::vector<gfx::Attrib::Enum> attributes;
    };
    using gfx::Attrib;
    // Type 1 is not a known layout, so it yields stride 0 and no attributes are checked.
    const Case cases[] = {
        {0, 12, {Attrib::Position}},
        {3, 32, {Attrib::Position, Attrib::Normal, Attrib::TexCoord0}},
        {5, 28, {Attrib::Position, Attrib::Color0}},
        {14, 68, {Attrib::Position, Attrib::Color0, Attrib::TexCoord0, Attrib::Tangent, Attrib::Bitangent}},
        {1, 0, {}},
    };
    for (const Case& c : cases) {
        const gfx::VertexLayout layout = nyxa_vertex_layout(c.type);
        EXPECT_EQ(layout.stride(), c.stride) << c.type;
        uint16_t offset = 0;
        for (Attrib::Enum attribute : c.attributes) {
            ASSERT_TRUE(layout.has(attribute)) << c.type;
            EXPECT_EQ(layout.element(attribute).offset, offset) << c.type;
            // Each attribute's offset is the previous offset plus its float count times 4 bytes,
            // so attributes must be packed in the listed order.
            offset = uint16_t(offset + layout.element(attribute).num * 4);
        }
    }
}

TEST(NyxaMeshDefaults, NewMeshHoldsTheComponentsDefaults) {
    NyxaMesh mesh;
    EXPECT_EQ(mesh.bones_per_vertex, 4);
    EXPECT_EQ(mesh.color_factor_a[3], 0.5f);
    EXPECT_EQ(mesh.color_factor_b[3], 1.0f);
    EXPECT_TRUE(mesh.vertex_buffers.empty());
    EXPECT_EQ(mesh.index_buffer, nullptr);
}

TEST_F(NyxaMeshTest, StaticUploadsAddABufferEachWithExactBoundsAndDraw) {
    // x runs from -1 to 0 and y from -1 to 0.5 at z 0.25; the bounds are exactly those corners.
    ASSERT_TRUE(fill(quad(-1, -1, 0, 0.5f, 0.25f), 4));
    EXPECT_EQ(mesh->bounds.min, glm::vec3(-1, -1, 0.25f));
    EXPECT_EQ(mesh->bounds.max, glm::vec3(0, 0.5f, 0.25f));
    ASSERT_EQ(mesh->vertex_buffers.size(), 1u);
    EXPECT_EQ(mesh->vertex_buffers[0]->count, 4u);
    // Static buffers report a capacity of 0; only dynamic ones track one.
    EXPECT_EQ(mesh->vertex_buffers[0]->capacity, 0u);
    const std::vector<uint8_t> picture = draw_white();
    // Left half, below the three-quarter line, is covered.
    EXPECT_EQ(pixel(picture, 4, 4, k_side)[0], 255);
    EXPECT_EQ(pixel(picture, 4, 28, k_side)[0], 0);
    EXPECT_EQ(pixel(picture, 27, 4, k_side)[0], 0);

    // A second static upload adds a second buffer and the bounds become the new quad's, not a
    // union with the first.
    ASSERT_TRUE(fill(quad(0, 0, 1, 1), 4));
    EXPECT_EQ(mesh->vertex_buffers.size(), 2u);
    EXPECT_EQ(mesh->bounds.min, glm::vec3(0, 0, 0));
    // A zero count changes nothing.
    EXPECT_TRUE(fill(quad(5, 5, 6, 6), 0));
    EXPECT_EQ(mesh->vertex_buffers.size(), 2u);
    EXPECT_EQ(mesh->bounds.max, glm::vec3(1, 1, 0));
}

TEST_F(NyxaMeshTest, DynamicUploadsReuseTheBufferUntilTheDataOutgrowsIt) {
    // Eight vertices of 32 bytes give the 256-byte capacity.
    std::vector<float> eight = quad(-1, -1, 1, 1);
    const std::vector<float> more = quad(-1, -1, 0, 0);
    eight.insert(eight.end(), more.begin(), more.end());
    ASSERT_TRUE(fill(eight, 8, k_gl_dynamic_draw));
    ASSERT_EQ(mesh->vertex_buffers.size(), 1u);
    const std::shared_ptr<VertexBuffer> buffer = mesh->vertex_buffers[0];
    EXPECT_EQ(buffer->capacity, 256u);
    const gfx::DynamicVertexBufferHandle first = buffer->handles->dynamic_handle;

    // Fewer bytes: updated in place, the capacity kept.
    ASSERT_TRUE(fill(quad(-1, -1, 0, 0), 4, k_gl_dynamic_draw));
    EXPECT_EQ(mesh->vertex_buffers.size(), 1u);
    EXPECT_EQ(buffer->capacity, 256u);
    EXPECT_EQ(buffer->count, 4u);
    EXPECT_EQ(buffer->handles->dynamic_handle.idx, first.idx);
    // The bounds follow the new data, max (0, 0, 0).
    EXPECT_EQ(mesh->bounds.max, glm::vec3(0, 0, 0));
    std::vector<uint8_t> picture = draw_white();
    EXPECT_EQ(pixel(picture, 4, 4, k_side)[0], 255);
    EXPECT_EQ(pixel(picture, 27, 27, k_side)[0], 0);

    // More bytes: a new buffer of the larger capacity, in place of the old one. The right half,
    // then eight vertices on its corner, which add only empty triangles to the strip.
    const uint32_t objects = gl_objects();
    std::vector<float> twelve = quad(0, -1, 1, 1);
    for (int i = 0; i < 8; ++i) twelve.insert(twelve.end(), {1, 1, 0, 0, 0, 1, 1, 1});
    ASSERT_TRUE(fill(twelve, 12, k_gl_dynamic_draw));
    // 12 vertices of 32 bytes make 384; the GL object count is unchanged because the new buffer
    // replaces the old one.
    EXPECT_EQ(buffer->capacity, 384u);
    EXPECT_EQ(buffer->count, 12u);
    EXPECT_EQ(buffer->handles->kind, uint32_t(VBHandle::Dynamic));
    EXPECT_EQ(gl_objects(), objects);
    picture = draw_white();
    EXPECT_EQ(pixel(picture, 27, 4, k_side)[0], 255);
    EXPECT_EQ(pixel(picture, 4, 4, k_side)[0], 0);
}

TEST_F(NyxaMeshTest, FourByteIndicesMakeThirtyTwoBitIndexBuffers) {
    std::vector<float> vertices = quad(-1, -1, 1, 1);
    // Read as 16-bit indices these would be 0, 0, 1, 0, 2, 0: no triangle at all.
    const uint32_t wide[6] = {0, 1, 2, 2, 1, 3};
    // The final argument 1 makes the index buffer 32-bit; both triangles together cover the whole
    // target.
    ASSERT_TRUE(fill_nyxa_mesh_raw(mesh, vertices.data(), 4, 32, const_cast<uint32_t*>(wide), 6, 3, 0, k_gl_static_draw,
                                   k_gl_static_draw, 1));
    ASSERT_NE(mesh->index_buffer, nullptr);
    EXPECT_TRUE(mesh->index_buffer->wide);
    EXPECT_EQ(mesh->index_buffer->count, 6u);
    std::vector<uint8_t> picture = draw_white();
    EXPECT_EQ(pixel(picture, 4, 4, k_side)[0], 255);
    EXPECT_EQ(pixel(picture, 27, 27, k_side)[0], 255);

    // Dynamic 16-bit indices over two triangles' worth, then an index count of 0 keeps them.
    const uint16_t narrow[3] = {0, 1, 2};
    // Null vertices with count 0 leave the vertex buffer alone; 3 dynamic 16-bit indices make a
    // capacity of 6 bytes.
    ASSERT_TRUE(fill_nyxa_mesh_raw(mesh, nullptr, 0, 32, const_cast<gfx::Memory*>(gfx::copy(narrow, 6)), 3, 3, 0,
                                   k_gl_static_draw, k_gl_dynamic_draw, 0));
    EXPECT_FALSE(mesh->index_buffer->wide);
    EXPECT_EQ(mesh->index_buffer->capacity, 6u);
    // An index count of 0 keeps the three indices, whose one triangle (-1, -1), (1, -1), (-1, 1)
    // covers (4, 4) but not (27, 27).
    ASSERT_TRUE(fill_nyxa_mesh_raw(mesh, nullptr, 0, 32, nullptr, 0, 3, 0, k_gl_static_draw, k_gl_dynamic_draw, 0));
    EXPECT_EQ(mesh->index_buffer->count, 3u);
    picture = draw_white();
    EXPECT_EQ(pixel(picture, 4, 4, k_side)[0], 255);
    EXPECT_EQ(pixel(picture, 27, 27, k_side)[0], 0);
}

TEST_F(NyxaMeshTest, RefusedUploadsKeepTheMeshAndGiveTheirBlocksBack) {
    ASSERT_TRUE(fill(quad(-1, -1, 0, 0), 4));
    const uint32_t objects = gl_objects();
    LogCapture log;
    // An unknown vertex type, static and dynamic.
    EXPECT_FALSE(fill(quad(0, 0, 1, 1), 4, k_gl_static_draw, 7));
    EXPECT_FALSE(fill(quad(0, 0, 1, 1), 4, k_gl_dynamic_draw, 7));
    EXPECT_EQ(log.matching("ss test do not find Vertex").size(), 2u);
    // Static vertices without data, and a block shorter than its count.
    EXPECT_FALSE(fill_nyxa_mesh_raw(mesh, nullptr, 4, 32, nullptr, 0, 3, 0, k_gl_static_draw, k_gl_static_draw, 0));
    // 5 vertices need 160 bytes but the block holds 4, or 128 bytes.
    EXPECT_FALSE(fill(quad(0, 0, 1, 1), 5, k_gl_dynamic_draw));
    // A stride below the layout's.
    std::vector<float> vertices = quad(0, 0, 1, 1);
    // Stride 12 is below type 3's 32-byte layout.
    EXPECT_FALSE(
        fill_nyxa_mesh_raw(mesh, vertices.data(), 4, 12, nullptr, 0, 3, 0, k_gl_static_draw, k_gl_static_draw, 0));
    // After the refusals the mesh still has only the first quad: one buffer, its bounds, no
    // indices and no new GL objects.
    EXPECT_EQ(mesh->vertex_buffers.size(), 1u);
    EXPECT_EQ(mesh->bounds.min, glm::vec3(-1, -1, 0));
    EXPECT_EQ(mesh->bounds.max, glm::vec3(0, 0, 0));
    EXPECT_EQ(mesh->index_buffer, nullptr);
    EXPECT_EQ(gl_objects(), objects);
}

TEST_F(NyxaMeshTest, BuffersGoWithTheirLastHolder) {
    const uint32_t objects = gl_objects();
    ASSERT_TRUE(fill(quad(-1, -1, 0, 0), 4));
    // A copy of the handle keeps the GL buffer alive after the mesh is gone; the buffer goes only
    // when this last holder is released.
    std::shared_ptr<VBHandle> held = mesh->vertex_buffers[0]->handles;
    EXPECT_EQ(gl_objects(), objects + 1);
    on_gl([&] { mesh.reset(); });
    EXPECT_EQ(gl_objects(), objects + 1);
    on_gl([&] { held.reset(); });
    EXPECT_EQ(gl_objects(), objects);
}

}  // namespace
}  // namespace ae::test
