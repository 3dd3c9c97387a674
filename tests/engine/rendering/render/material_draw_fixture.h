// A quad over the left half of a 32x32 view, drawn with a material by the "mesh" program of the
// built-in shader database and read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/log/constants.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine_fixture.h"
#include "support/test_support.h"

namespace ae::test {

constexpr int k_side = 32;

// Position, normal, texture coordinate: a quad over the left half of the view (x -1 to 0).
struct Vertex3 {
    float position[3];
    float normal[3];
    float uv[2];
};
const Vertex3 k_left_half[4] = {
    {{-1, -1, 0}, {0, 0, 1}, {0, 0}},
    {{0, -1, 0}, {0, 0, 1}, {1, 0}},
    {{-1, 1, 0}, {0, 0, 1}, {0, 1}},
    {{0, 1, 0}, {0, 0, 1}, {1, 1}},
};
const uint16_t k_quad_indices[6] = {0, 1, 2, 2, 1, 3};

class MaterialDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        colour = target(0, k_side, k_side, 0x000000ff);
        mesh = std::make_shared<NyxaMesh>();
        ASSERT_TRUE(fill_nyxa_mesh_raw(mesh, const_cast<Vertex3*>(k_left_half), 4, sizeof(Vertex3),
                                       const_cast<uint16_t*>(k_quad_indices), 6, 3, 0, k_gl_static_draw,
                                       k_gl_static_draw, 0));
    }
    void TearDown() override {
        on_gl([&] { mesh.reset(); });
        EngineTest::TearDown();
    }

    // One draw of the mesh with the material on view 0; the frame's picture.
    std::vector<uint8_t> draw(NyxaMaterial& material) {
        on_gl([&] {
            const gfx::ProgramHandle program = material.get_program();
            ASSERT_TRUE(gfx::is_valid(program));
            gfx::set_vertex_buffer(0, mesh->vertex_buffers.front()->handles->static_handle);
            gfx::set_index_buffer(mesh->index_buffer->handles->static_handle);
            // The model matrix, then the matrix of the node the mesh hangs from.
            const float identities[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                          1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            gfx::set_transform(identities, 2);
            material.apply();
            gfx::submit(0, program);
        });
        return texels(colour, k_side, k_side);
    }
    GpuTextureRef solid_texture(const char* name, std::array<uint8_t, 4> rgba) {
        const std::vector<uint8_t> pixels = solid(4, rgba[0], rgba[1], rgba[2], rgba[3]);
        return resources->create_texture_from_pixels({name}, {}, pixels.data(), 2, 2, 0x14A);
    }

    gfx::TextureHandle colour;
    std::shared_ptr<NyxaMesh> mesh;
};

}  // namespace ae::test
