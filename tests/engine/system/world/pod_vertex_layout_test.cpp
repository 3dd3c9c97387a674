// The device layout of a model mesh always spans its stride: padding after the last attribute widens
// it when it makes whole elements, and what the shaders cannot read is skipped in place.
#include "engine/system/world/pod_vertex_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/rendering/pod/pod_mesh.h"

namespace ae {
namespace {

using gfx::Attrib;
using gfx::AttribType;

// One attribute to add to a test mesh: its semantic name, the model file's data type code, its
// component count and its byte offset within the vertex.
struct AttributeSpec {
    const char* semantic;
    uint32_t data_type;
    uint8_t width;
    uint16_t offset;
};

// The element the layout must hold for one attribute. normalized defaults to false, so only the
// colour row sets it.
struct Expected {
    Attrib::Enum attrib;
    uint8_t num;
    AttribType::Enum type;
    uint16_t offset;
    bool normalized = false;
};

// Each case holds one vertex in a single block whose stride is the case's stride, and the layout's
// stride must equal it. Worked rows: UV0 ends at 24 in a 28-byte stride, and 4 spare bytes make
// one more float, so 4 components. In the 14-byte case the 2 spare bytes are not a whole float. In
// the 32-byte case 12 spare bytes would take UV0 to 5 components, so it stays at 2.
TEST(PodVertexLayout, AttributesByOffsetSpanTheWholeStride) {
    const struct {
        const char* what;
        uint16_t stride;
        std::vector<AttributeSpec> attributes;
        std::vector<Expected> expected;
        std::vector<Attrib::Enum> absent;
    } cases[] = {
        {"a 3-float UV0 last in a stride 4 bytes longer gets count 4", 28,
         {{"POSITION", 1, 3, 0}, {"UV0", 1, 3, 12}},
         {{Attrib::Position, 3, AttribType::Float, 0}, {Attrib::TexCoord0, 4, AttribType::Float, 12}}, {}},
        {"an attribute without a shader name is skipped in place", 32,
         {{"POSITION", 1, 3, 0}, {"CUSTOM", 1, 2, 12}, {"NORMAL", 1, 3, 20}},
         {{Attrib::Position, 3, AttribType::Float, 0}, {Attrib::Normal, 3, AttribType::Float, 20}}, {}},
        {"listed out of order, with a gap before the second", 24,
         {{"UV0", 1, 2, 16}, {"POSITION", 1, 3, 0}},
         {{Attrib::Position, 3, AttribType::Float, 0}, {Attrib::TexCoord0, 2, AttribType::Float, 16}}, {}},
        {"padding that is no whole element is skipped", 14,
         {{"POSITION", 1, 3, 0}}, {{Attrib::Position, 3, AttribType::Float, 0}}, {}},
        {"padding past four components is skipped", 32,
         {{"POSITION", 1, 3, 0}, {"UV0", 1, 2, 12}},
         {{Attrib::Position, 3, AttribType::Float, 0}, {Attrib::TexCoord0, 2, AttribType::Float, 12}}, {}},
        {"bone indices are bytes, weights floats, colours normalised bytes", 36,
         {{"POSITION", 1, 3, 0}, {"BONEINDEX", 10, 4, 12}, {"BONEWEIGHT", 1, 4, 16}, {"VERTEXCOLOR", 4, 1, 32}},
         {{Attrib::Position, 3, AttribType::Float, 0},
          {Attrib::Indices, 4, AttribType::Uint8, 12},
          {Attrib::Weight, 4, AttribType::Float, 16},
          {Attrib::Color0, 4, AttribType::Uint8, 32, true}}, {}},
        {"a type the device cannot read is skipped", 20,
         {{"POSITION", 1, 3, 0}, {"NORMAL", 8, 1, 12}, {"UV0", 1, 1, 16}},
         {{Attrib::Position, 3, AttribType::Float, 0}, {Attrib::TexCoord0, 1, AttribType::Float, 16}},
         {Attrib::Normal}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pvr::assets::PODMesh mesh;
        mesh.add_data_block(std::vector<uint8_t>(c.stride), c.stride);
        // The argument after the offset is the block index. Here every attribute goes to block 0.
        for (const AttributeSpec& a : c.attributes) mesh.add_vertex_attribute(a.semantic, a.data_type, a.width, a.offset, 0, false);
        const gfx::VertexLayout layout = pod_vertex_layout(mesh, 0);
        EXPECT_EQ(layout.stride(), c.stride);
        for (const Expected& e : c.expected) {
            SCOPED_TRACE(gfx::attrib_name(e.attrib));
            ASSERT_TRUE(layout.has(e.attrib));
            EXPECT_EQ(layout.element(e.attrib).num, e.num);
            EXPECT_EQ(layout.element(e.attrib).type, e.type);
            EXPECT_EQ(layout.element(e.attrib).offset, e.offset);
            EXPECT_EQ(layout.element(e.attrib).normalized, e.normalized);
        }
        for (Attrib::Enum attrib : c.absent) EXPECT_FALSE(layout.has(attrib));
    }
}

// An empty layout is the only one whose stride is 0. A block whose only attribute has no shader
// name gives that, not a stride-wide empty span.
TEST(PodVertexLayout, NothingReadableGivesAnEmptyLayout) {
    pvr::assets::PODMesh no_block;
    EXPECT_TRUE(pod_vertex_layout(no_block, 0).empty());
    pvr::assets::PODMesh unnamed;
    unnamed.add_data_block(std::vector<uint8_t>(8), 8);
    unnamed.add_vertex_attribute("CUSTOM", 1, 2, 0, 0, false);
    EXPECT_TRUE(pod_vertex_layout(unnamed, 0).empty());
    EXPECT_EQ(pod_vertex_layout(unnamed, 0).stride(), 0);
}

// Each call lays out only the attributes of the block it names: normals at stride 12 in block 0,
// UVs at stride 8 in block 1. A block index past the last one gives an empty layout.
TEST(PodVertexLayout, EachDataBlockLaysOutItsOwnAttributes) {
    // Attributes stored one block each, as a file that does not interleave them holds them.
    pvr::assets::PODMesh mesh;
    mesh.add_data_block(std::vector<uint8_t>(24), 12);
    mesh.add_data_block(std::vector<uint8_t>(16), 8);
    mesh.add_vertex_attribute("NORMAL", 1, 3, 0, 0, false);
    mesh.add_vertex_attribute("UV0", 1, 2, 0, 1, false);
    const gfx::VertexLayout normals = pod_vertex_layout(mesh, 0);
    const gfx::VertexLayout uvs = pod_vertex_layout(mesh, 1);
    EXPECT_TRUE(normals.has(Attrib::Normal));
    EXPECT_FALSE(normals.has(Attrib::TexCoord0));
    EXPECT_EQ(normals.stride(), 12);
    EXPECT_TRUE(uvs.has(Attrib::TexCoord0));
    EXPECT_FALSE(uvs.has(Attrib::Normal));
    EXPECT_EQ(uvs.stride(), 8);
    EXPECT_TRUE(pod_vertex_layout(mesh, 2).empty());
}

}  // namespace
}  // namespace ae
