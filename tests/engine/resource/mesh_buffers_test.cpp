// The mesh's GL buffer names: made by the constructors that take a format, on demand for a
// name-only mesh, and deleted with the mesh.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include "engine/resource/mesh.h"
#include "support/engine_state.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Each test body runs inside on_gl, since buffer names need the live GL context that the
// RenderContextTest fixture provides.
class MeshBufferNamesTest : public RenderContextTest {};

TEST_F(MeshBufferNamesTest, ANameOnlyMeshHasNoBuffersUntilAsked) {
    on_gl([] {
        Mesh mesh("plain");
        EXPECT_FALSE(mesh.has_buffers());
        EXPECT_EQ(mesh.get_buffer_desc().vertex_buffer, 0u);
        // The flag is set by hand to show that ensure_buffers clears it, because newly made
        // buffers hold no uploaded data yet.
        mesh.get_buffer_desc().vertex_data_uploaded = true;
        mesh.ensure_buffers();
        ASSERT_TRUE(mesh.has_buffers());
        EXPECT_FALSE(mesh.get_buffer_desc().vertex_data_uploaded);
        const MeshBufferDesc first = mesh.get_buffer_desc();
        EXPECT_NE(first.vertex_buffer, 0u);
        EXPECT_NE(first.index_buffer, first.vertex_buffer);
        // Calling ensure_buffers again keeps the existing names instead of generating new ones.
        mesh.ensure_buffers();
        EXPECT_EQ(mesh.get_buffer_desc().vertex_buffer, first.vertex_buffer);
        EXPECT_EQ(mesh.get_buffer_desc().index_buffer, first.index_buffer);
    });
}

TEST_F(MeshBufferNamesTest, TheFullConstructorRecordsTheIndexWidth) {
    float vertices[9] = {};
    uint32_t indices[3] = {0, 1, 2};
    on_gl([&] {
        // wide = 1 records 4-byte indices and wide = 0 records 2-byte ones. Either way this
        // constructor borrows the arrays and makes its buffer names at once.
        for (int wide : {1, 0}) {
            Mesh mesh("m", vertices, 3, 12, indices, 3, VERTEX_P, GL_TRIANGLES, GL_STATIC_DRAW, GL_STATIC_DRAW, wide);
            EXPECT_EQ(mesh.get_buffer_desc().index_size, wide ? 4u : 2u);
            EXPECT_EQ(mesh.get_buffer_desc().wide_indices, uint32_t(wide));
            EXPECT_EQ(mesh.get_buffer_desc().vertices, vertices);
            EXPECT_FALSE(mesh.owns_data());
            EXPECT_TRUE(mesh.has_buffers());
        }
    });
}

TEST_F(MeshBufferNamesTest, DestructionDeletesBothNames) {
    enable_all_log_levels();
    LogCapture log;
    on_gl([] {
        GLuint names[2] = {};
        {
            // The constructor that takes a format makes both buffer names immediately. Their
            // values are captured so they can be checked after the mesh goes out of scope.
            Mesh mesh("m", VERTEX_P_N_T, GL_TRIANGLES, GL_STATIC_DRAW, GL_DYNAMIC_DRAW);
            names[0] = mesh.get_buffer_desc().vertex_buffer;
            names[1] = mesh.get_buffer_desc().index_buffer;
            EXPECT_EQ(mesh.get_buffer_desc().index_usage, uint32_t(GL_DYNAMIC_DRAW));
            // A name becomes a buffer once bound.
            for (GLuint name : names) glBindBuffer(GL_ARRAY_BUFFER, name);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            for (GLuint name : names) EXPECT_TRUE(glIsBuffer(name));
        }
        // Leaving the scope ran the destructor, which deleted both names.
        for (GLuint name : names) EXPECT_FALSE(glIsBuffer(name));
    });
    // The destruction writes exactly one line tagged with destroy_buffers to the log.
    EXPECT_EQ(log.matching("glissue MeshRenderData::destroy_buffers").size(), 1u);
}

}  // namespace
}  // namespace ae::test
