// A soft mesh driving a stand-in glTF model's dynamic position streams on the render device: the
// nodes land in the stream made for them, the model drawn from that stream covers where the nodes
// project, and a stream of another primitive is left alone.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <BulletSoftBody/btSoftBody.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/rendering/render/engine_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "fake_models.h"
#include "support/test_support.h"

namespace {

class SoftMeshStreamsTest : public ae::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The previous world host is saved so TearDown can put it back.
        previous = ae::get_world_host();
        ae::set_world_host(&host);
        ae::test::install_fake_models(host);
        host.world = std::make_shared<ae::ARPhysicsWorld>();
        // Gravity pulls along -y, which the tests rely on when they check that the cloth fell.
        host.world->set_gravity(0, -9.8f, 0);
        host.world->init();
    }
    void TearDown() override {
        // Entities are cleared before the world is reset, so their physics bodies go before the
        // world they were added to.
        entities.clear();
        host.world.reset();
        // Buffers made by position_stream are destroyed here, after the entities that referenced
        // them.
        for (gfx::DynamicVertexBufferHandle handle : buffers) gfx::destroy(handle);
        ae::set_world_host(previous);
        EngineTest::TearDown();
    }

    // A position stream of `count` vertices, each (-1, -1, -1) until something writes it.
    ae::SoftBodyVertexStream position_stream(uint32_t count) {
        // Every float starts at -1, so any entry the soft body never wrote can be told from one it
        // did.
        const std::vector<float> start(size_t(count) * 3, -1.0f);
        const gfx::Memory* block = gfx::copy(start.data(), uint32_t(start.size() * sizeof(float)));
        buffers.push_back(gfx::create_dynamic_vertex_buffer(block, ae::nyxa_vertex_layout(0)));
        ae::SoftBodyVertexStream stream;
        stream.attribute = ae::SoftBodyVertexStream::POSITION;
        stream.handle = buffers.back();
        stream.vertex_count = count;
        return stream;
    }
    // The floats a stream's buffer holds, after a frame has run the queued uploads.
    std::vector<float> read_back(const ae::SoftBodyVertexStream& stream) {
        // The frame runs first, so uploads still queued reach the buffer before it is read.
        frame();
        std::vector<float> values(size_t(stream.vertex_count) * 3);
        on_gl([&] {
            glBindBuffer(GL_ARRAY_BUFFER, GLuint(gfx::get_internal(stream.handle)));
            const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(values.size() * sizeof(float)),
                                                  GL_MAP_READ_BIT);
            // If mapping fails, values stays all zeros, which no expectation in these tests
            // matches.
            if (mapped) std::memcpy(values.data(), mapped, values.size() * sizeof(float));
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        });
        return values;
    }
    // A 3 x 3 cloth drawn by a model whose first primitive is the cloth's own mesh.
    ae::test::FakeGltfModel& cloth_model() {
        entities.push_back(std::make_unique<ae::Entity>("cloth"));
        // The cloth's entity is moved by (-1, 2, -1), so the cloth starts at a height of 2.
        entities.back()->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(-1, 2, -1)));
        std::vector<float> positions;
        std::vector<uint32_t> indices;
        // flat_grid(3) gives 9 vertices, one per cloth node, which is why the stream below holds
        // 9.
        ae::test::flat_grid(3, positions, indices);
        ae::test::FakeGltfModel& model = *ae::test::give_gltf(*entities.back());
        model.add_primitive(false, 0, positions, indices);
        model.meshes[0].primitives[0].streams = {position_stream(9)};
        return model;
    }
    ae::PhysicsComponent* make_soft_mesh() {
        auto* physics = static_cast<ae::PhysicsComponent*>(entities.back()->add_component(ae::COMPONENT_PHYSICS));
        // Builds a dynamic soft body from the model's mesh.
        physics->configure(ae::test::body_settings("dynamic_soft", "mesh"), -1);
        // One update with no elapsed time, so the tests can read get_soft_body right after this
        // call.
        physics->update(0.0f);
        return physics;
    }

    ae::test::PhysicsTestHost host;
    ae::WorldHost* previous = nullptr;
    std::vector<std::unique_ptr<ae::Entity>> entities;
    std::vector<gfx::DynamicVertexBufferHandle> buffers;
};

TEST_F(SoftMeshStreamsTest, AfterAStepThePositionStreamHoldsTheNodes) {
    ae::test::FakeGltfModel& model = cloth_model();
    ae::PhysicsComponent* physics = make_soft_mesh();
    btSoftBody* soft = physics->get_body()->get_soft_body();
    ASSERT_NE(soft, nullptr);
    ASSERT_EQ(soft->m_nodes.size(), 9);
    // Only world steps are taken here; read_back runs the frame that uploads what they wrote.
    for (int step = 0; step < 3; ++step) host.world->step_simulation(16.67f);
    const std::vector<float> stream = read_back(model.meshes[0].primitives[0].streams[0]);
    for (int i = 0; i < 9; ++i) {
        const btVector3& x = soft->m_nodes[i].m_x;
        // The stream holds three floats per vertex, so node i's x, y and z sit at i * 3 to i * 3 +
        // 2.
        EXPECT_FLOAT_EQ(stream[i * 3], x.x()) << i;
        EXPECT_FLOAT_EQ(stream[i * 3 + 1], x.y()) << i;
        EXPECT_FLOAT_EQ(stream[i * 3 + 2], x.z()) << i;
    }
    EXPECT_LT(soft->m_nodes[0].m_x.y(), 2.0f) << "the cloth fell";
    EXPECT_TRUE(model.override_on);
    // The nodes are already in world space, so the model's own matrix is overridden with the
    // identity.
    EXPECT_EQ(model.override_matrix, glm::mat4(1.0f));
}

TEST_F(SoftMeshStreamsTest, TheModelDrawnFromItsStreamCoversWhereTheNodesProject) {
    ae::test::FakeGltfModel& model = cloth_model();
    ae::PhysicsComponent* physics = make_soft_mesh();
    btSoftBody* soft = physics->get_body()->get_soft_body();
    for (int step = 0; step < 10; ++step) host.world->step_simulation(16.67f);
    const ae::SoftBodyVertexStream& stream = model.meshes[0].primitives[0].streams[0];
    constexpr int k_side = 128;
    // Looks straight down from 8 above the origin, with -z as up, so the cloth is seen from above.
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 8, 0), glm::vec3(0), glm::vec3(0, 0, -1));
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    // The cloth's triangles from its own stream, in white: colour on a second stream, and the
    // line program, which draws position and colour as they come.
    std::vector<float> white(9 * 4, 1.0f);
    gfx::VertexLayout colour_layout;
    colour_layout.begin().add(gfx::Attrib::Color0, 4, gfx::AttribType::Float).end();
    std::vector<float> grid;
    std::vector<uint32_t> triangles;
    ae::test::flat_grid(3, grid, triangles);
    ae::NyxaMaterial lines("cloth");
    lines.program = ae::HashedName("draw_lines");
    gfx::VertexBufferHandle colours;
    gfx::IndexBufferHandle indices;
    gfx::TextureHandle colour;
    on_gl([&] {
        // The colour target of view 1 is a 128 × 128 square.
        colour = target(1, k_side, k_side);
        colours = gfx::create_vertex_buffer(gfx::copy(white.data(), uint32_t(white.size() * 4)), colour_layout);
        indices = gfx::create_index_buffer(gfx::copy(triangles.data(), uint32_t(triangles.size() * 4)),
                                           gfx::BUFFER_INDEX32);
        gfx::frame();
        gfx::set_view_transform(1, glm::value_ptr(view), glm::value_ptr(projection));
        // The soft body's own position stream is bound directly as vertex stream 0, with colours
        // on stream 1.
        gfx::set_vertex_buffer(0, stream.handle);
        gfx::set_vertex_buffer(1, colours);
        gfx::set_index_buffer(indices);
        gfx::set_state(gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A);
        gfx::submit(1, lines.get_program());
    });
    const std::vector<uint8_t> pixels = texels(colour, k_side, k_side);
    on_gl([&] {
        gfx::destroy(colours);
        gfx::destroy(indices);
    });
    auto lit = [&](const glm::vec3& p) {
        const glm::vec4 clip = projection * view * glm::vec4(p, 1.0f);
        // Clip space to pixel: divide by w, map [-1, 1] to [0, 1], then scale by the side length.
        const int x = int((clip.x / clip.w + 1.0f) * 0.5f * k_side);
        const int y = int((clip.y / clip.w + 1.0f) * 0.5f * k_side);
        return pixel(pixels, x, y, k_side)[0] == 255;
    };
    // Each node pulled a little towards the cloth's centre node, so that it lies inside a triangle.
    const btVector3& centre = soft->m_nodes[4].m_x;
    for (int i = 0; i < 9; ++i) {
        // Moving 10% of the way toward the centre node keeps the point off the triangles' edges.
        const btVector3 inside = soft->m_nodes[i].m_x.lerp(centre, 0.1f);
        EXPECT_TRUE(lit(glm::vec3(inside.x(), inside.y(), inside.z()))) << "node " << i;
    }
    // A point 2 units to the side of the centre must stay dark, so the draw does not fill the
    // whole target.
    EXPECT_FALSE(lit(glm::vec3(centre.x() + 2.0f, centre.y(), centre.z()))) << "beside the cloth";
    EXPECT_LT(centre.y(), 1.9f) << "the cloth drawn where it fell to";
}

TEST_F(SoftMeshStreamsTest, AStreamOfAnotherPrimitiveIsSkippedWithOneLine) {
    ae::test::FakeGltfModel& model = cloth_model();
    // A second primitive with a stream of its own: four vertices that are no part of the cloth.
    model.add_primitive(false, 0, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 3, 2});
    // With its part reset, this primitive does not belong to the cloth.
    model.meshes[1].primitives[0].part.reset();
    model.meshes[1].primitives[0].streams = {position_stream(4)};
    ae::PhysicsComponent* physics = make_soft_mesh();
    ASSERT_EQ(physics->get_body()->get_soft_body()->m_nodes.size(), 9);
    ae::test::LogCapture log;
    // Three steps and three frames, yet the skip below is logged only once.
    for (int step = 0; step < 3; ++step) {
        host.world->step_simulation(16.67f);
        frame();
    }
    EXPECT_TRUE(log.matching("overrun").empty()) << "nine nodes never reach a buffer of four vertices";
    // The stream holds 4 vertices but the soft body has 9 nodes, so it is skipped rather than
    // written.
    EXPECT_EQ(log.matching("ARSoftBodyRenderHandler skips a stream of 4 vertices for 9 soft-body nodes").size(), 1u);
    // The skipped stream keeps all 12 of its starting -1 floats.
    EXPECT_EQ(read_back(model.meshes[1].primitives[0].streams[0]), std::vector<float>(12, -1.0f));
    // The cloth's own stream of 27 floats (9 nodes × 3) was written.
    EXPECT_NE(read_back(model.meshes[0].primitives[0].streams[0]), std::vector<float>(27, -1.0f));
}

}  // namespace
