/*
 * Tests the vertex format tables and the CPU side of Mesh. It checks each format's stride and
 * attribute offsets, the lookup of a format by its name, and the defaults of a mesh given only a
 * name. It also checks how set_data either copies the caller's arrays, owning them and freeing any
 * earlier copy, or borrows them. Calls with a negative size are refused with a logged message and
 * leave the earlier data in place.
 */
#include "engine/resource/mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

TEST(VertexFormatTest, StridesAndOffsetsFollowTheAttributeSizes) {
    // Each row gives a format, its stride in bytes, one attribute and that attribute's offset. An
    // offset of -1 means the format lacks the attribute, and an unknown format has stride 0. For
    // example, in VERTEX_P_N_T position and normal take 12 bytes each, so texcoord starts at 24
    // and its 8 bytes end the stride at 32.
    const struct {
        int format;
        int stride;
        int attribute;
        int offset;
    } cases[] = {
        {ae::VERTEX_P, 12, ae::ATTRIBUTE_POSITION, 0},
        {ae::VERTEX_P_N_T, 32, ae::ATTRIBUTE_TEXCOORD, 24},
        {ae::VERTEX_P_C_T, 36, ae::ATTRIBUTE_COLOR, 12},
        // The skin index is four bytes, not four floats: the vertex ends 4 bytes after it, not 16.
        {ae::VERTEX_P_N_TANGENT_BINORMAL_T_BW_BI, 76, ae::ATTRIBUTE_SKIN_INDEX, 72},
        {ae::VERTEX_P_N_T_BW_BI, 52, ae::ATTRIBUTE_SKIN_WEIGHT, 32},
        {ae::VERTEX_P_N_TANGENT_BINORMAL_T_BW_BIFLOAT, 88, ae::ATTRIBUTE_BONE_INDEX_FLOAT, 72},
        {ae::VERTEX_P_C_T_TRANS, 68, ae::ATTRIBUTE_VELOCITY, 52},
        {ae::VERTEX_P, 12, ae::ATTRIBUTE_NORMAL, -1},
        {15, 0, ae::ATTRIBUTE_POSITION, -1},
        {-1, 0, ae::ATTRIBUTE_POSITION, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(ae::get_vertex_stride(c.format), c.stride);
        EXPECT_EQ(ae::get_vertex_attribute_offset(c.format, c.attribute), c.offset);
    }
    EXPECT_EQ(ae::find_vertex_format("RM_P_N_T"), ae::VERTEX_P_N_T);
    EXPECT_EQ(ae::find_vertex_format("RM_P_C_T_TRANS"), ae::VERTEX_P_C_T_TRANS);
    // An unknown name gives -1, the same value used for a missing format elsewhere in this table.
    EXPECT_EQ(ae::find_vertex_format("RM_NOPE"), -1);
    EXPECT_STREQ(ae::get_vertex_attribute_info(ae::ATTRIBUTE_TANGENT)->name, "tagent");
    // Attribute 14 is past the table, which has 14 entries numbered 0 to 13, so the lookup gives
    // null.
    EXPECT_EQ(ae::get_vertex_attribute_info(14), nullptr);
}

TEST(MeshTest, NameOnlyMeshHasDefaultsAndNoBuffers) {
    const ae::Mesh mesh("quad");
    EXPECT_EQ(mesh.get_name(), "quad");
    EXPECT_FALSE(mesh.has_buffers());
    EXPECT_FALSE(mesh.owns_data());
    const ae::MeshBufferDesc& desc = mesh.get_buffer_desc();
    // A mesh made from a name alone takes the default usage values and has no arrays attached.
    EXPECT_EQ(desc.vertex_usage, 35044u);
    EXPECT_EQ(desc.index_usage, 35044u);
    EXPECT_EQ(desc.vertices, nullptr);
    EXPECT_EQ(desc.index_count, 0u);
    // One component count per attribute, read straight from the mesh's array of 14 entries.
    const std::vector<uint16_t> components(mesh.get_attribute_components(), mesh.get_attribute_components() + 14);
    EXPECT_EQ(components, std::vector<uint16_t>({3, 2, 4, 3, 2, 2, 3, 4, 4, 3, 4, 4, 4, 4}));
}

TEST(MeshTest, SetDataCopiesOrBorrowsAndFreesEarlierCopies) {
    std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint32_t> wide = {0, 1, 2};
    std::vector<uint16_t> narrow = {2, 1, 0};
    ae::Mesh mesh("tri");

    // The last argument, true, makes the mesh copy both arrays. The wide flag of 1 makes the
    // indices 4-byte values.
    ASSERT_TRUE(mesh.set_data("tri", vertices.data(), 3, 12, wide.data(), 3, ae::VERTEX_P, 4, 35048, 35044, 1, true));
    const ae::MeshBufferDesc& desc = mesh.get_buffer_desc();
    EXPECT_TRUE(mesh.owns_data());
    EXPECT_NE(desc.vertices, vertices.data());
    vertices[0] = 9;  // the copy does not follow the caller's array
    EXPECT_EQ(static_cast<const float*>(desc.vertices)[0], 0.0f);
    EXPECT_EQ(static_cast<const uint32_t*>(desc.indices)[2], 2u);
    EXPECT_EQ(desc.index_size, 4u);
    EXPECT_EQ(desc.wide_indices, 1u);
    EXPECT_EQ(desc.vertex_usage, 35048u);

    // The second copy replaces the first (ASan reports the first if it is not freed); a null index
    // array copies nothing.
    ASSERT_TRUE(mesh.set_data("tri2", vertices.data(), 3, 12, nullptr, 0, ae::VERTEX_P, 4, 35044, 35044, 0, true));
    // desc is a reference, so it now shows the second copy, taken after vertices[0] became 9.
    EXPECT_EQ(static_cast<const float*>(desc.vertices)[0], 9.0f);
    EXPECT_EQ(desc.indices, nullptr);
    // With no indices and a wide flag of 0, index_size is 2.
    EXPECT_EQ(desc.index_size, 2u);

    // Re-setting from its own copy must not read it after freeing it.
    ASSERT_TRUE(mesh.set_data("tri3", desc.vertices, 3, 12, nullptr, 0, ae::VERTEX_P, 4, 35044, 35044, 0, true));
    EXPECT_EQ(static_cast<const float*>(desc.vertices)[0], 9.0f);

    // With copy false, the mesh points at the caller's vectors, so those vectors must outlive its
    // use. The name is replaced as well.
    ASSERT_TRUE(mesh.set_data("tri4", vertices.data(), 3, 12, narrow.data(), 3, ae::VERTEX_P, 4, 35044, 35044, 0, false));
    EXPECT_FALSE(mesh.owns_data());
    EXPECT_EQ(desc.vertices, vertices.data());
    EXPECT_EQ(desc.indices, narrow.data());
    EXPECT_EQ(mesh.get_name(), "tri4");
}

TEST(MeshTest, NegativeSizesAreRefusedAndLeaveTheMeshAlone) {
    std::vector<float> vertices(9, 1.0f);
    ae::Mesh mesh("m");
    ASSERT_TRUE(mesh.set_data("m", vertices.data(), 3, 12, nullptr, 0, ae::VERTEX_P, 4, 35044, 35044, 0, true));
    const struct {
        int vertex_count, stride, index_count;
    } cases[] = {{-1, 12, 0}, {3, -12, 0}, {3, 12, -3}};
    for (const auto& c : cases) {
        ae::test::LogCapture log;
        EXPECT_FALSE(mesh.set_data("bad", vertices.data(), c.vertex_count, c.stride, nullptr, c.index_count,
                                   ae::VERTEX_P, 4, 35044, 35044, 0, true));
        EXPECT_TRUE(log.contains("negative size"));
    }
    // After the refusals, the name, count and ownership all still come from the first set_data.
    EXPECT_EQ(mesh.get_name(), "m");
    EXPECT_EQ(mesh.get_buffer_desc().vertex_count, 3u);
    EXPECT_TRUE(mesh.owns_data());
}

}  // namespace
