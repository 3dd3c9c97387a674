// The built-in cube drawn for real: with clockwise faces culled and no depth test, only the faces
// wound counter-clockwise towards the eye are drawn, so from each axis the picture's centre shows
// the face turned to that axis (its normal as colour), never the face behind it.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/resource/builtin_primitives.h"
#include "engine_fixture.h"

namespace ae::test {
namespace {

// Side in pixels of the square target; k_side / 2 picks the centre texel that is read back for
// each axis.
constexpr int k_side = 32;

// Takes all three attributes the mesh provides; multiplying a_texcoord0 by 0.0 keeps it used in
// the source while adding nothing to the normal that is passed on.
const char* const k_vertex = R"(#version 300 es
in vec3 a_position;
in vec3 a_normal;
in vec2 a_texcoord0;
uniform mat4 u_modelViewProj;
out vec3 v_normal;
void main() {
    v_normal = a_normal + vec3(0.0 * a_texcoord0, 0.0);
    gl_Position = u_modelViewProj * vec4(a_position, 1.0);
}
)";
// Maps each normal component from [-1, 1] to [0, 1], so a +x normal gives (1, 0.5, 0.5), which
// reads back as about (255, 127.5, 127.5).
const char* const k_fragment = R"(#version 300 es
precision highp float;
in vec3 v_normal;
out vec4 o_color;
void main() { o_color = vec4(v_normal * 0.5 + 0.5, 1.0); }
)";

class BuiltinCubeDrawTest : public EngineTest {
protected:
    // The mesh and program are released on the GL thread before the base fixture's teardown resets
    // the engine.
    void TearDown() override {
        on_gl([&] {
            mesh.reset();
            gfx::destroy(program);
        });
        EngineTest::TearDown();
    }
    std::shared_ptr<NyxaMesh> mesh = std::make_shared<NyxaMesh>();
    gfx::ProgramHandle program;
};

TEST_F(BuiltinCubeDrawTest, CullingClockwiseFacesShowsTheFacingSideFromEveryAxis) {
    // The primitive's buffer description is fetched on the test thread and uploaded into mesh on
    // the GL thread just below.
    const std::shared_ptr<Mesh> cube = ResourceManager::get_instance()->get_builtin_primitives()->get_mesh(1);
    on_gl([&] {
        ASSERT_TRUE(fill_nyxa_mesh(mesh, cube->get_buffer_desc()));
        program = make_program(k_vertex, k_fragment);
    });
    const glm::vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& axis : axes) {
        SCOPED_TRACE(testing::Message() << axis.x << "," << axis.y << "," << axis.z);
        gfx::TextureHandle colour = target(0, k_side, k_side);
        on_gl([&] {
            // lookAt needs an up vector that is not parallel to the view direction, so the eyes on
            // the ±y axes use +z as up.
            const glm::vec3 up = axis.y != 0.0f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
            const glm::mat4 view = glm::lookAt(axis * 3.0f, glm::vec3(0.0f), up);
            const glm::mat4 projection = glm::perspective(glm::radians(40.0f), 1.0f, 0.1f, 10.0f);
            gfx::set_view_transform(0, &view, &projection);
            // 24 vertices and 36 indices: six faces with four vertices each, each face split into
            // two triangles of three indices.
            gfx::set_vertex_buffer(0, mesh->vertex_buffers[0]->handles->static_handle, 0, 24);
            gfx::set_index_buffer(mesh->index_buffer->handles->static_handle, 0, 36);
            // No depth-test flag is given, so only culling hides the far faces; STATE_CULL_CW
            // drops the clockwise triangles.
            gfx::set_state(gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A | gfx::STATE_CULL_CW);
            gfx::submit(0, program);
        });
        // texels runs a frame first, so the draw submitted above is rendered before the read-back.
        const std::array<int, 4> centre = pixel(texels(colour, k_side, k_side), k_side / 2, k_side / 2, k_side);
        // The expected channel is 127.5 + 127.5 * axis[c]; for axis (0, -1, 0) that gives (127.5,
        // 0, 127.5), and the tolerance of 2 absorbs rounding to bytes.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[size_t(c)], 127.5f + 127.5f * axis[c], 2.0f) << c;
    }
}

}  // namespace
}  // namespace ae::test
