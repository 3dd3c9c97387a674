// Particle systems drawn: quads and points from the atlas, animation frames, the index width of
// large systems, blending, stretching, camera uniforms, shader effects, and the draws that must not
// happen.
#include <gtest/gtest.h>

#include <glm/gtc/type_ptr.hpp>

#include <cmath>

#include "engine/rendering/effect/particle/particle_json_model.h"
#include "engine/rendering/effect/particle/particle_render_data.h"
#include "particle_draw_fixture.h"

namespace ae::test {
namespace {

// Size 200 at start and end, no velocity and a lifetime of 100000, far beyond the few milliseconds
// any update here runs, so an emitted particle stays put and unchanged. The alpha of 128 reads as
// 128/255, about 0.502.
constexpr const char* k_single_red = R"({"colorStart": "255,0,0,128", "sizeStartMin": 200, "sizeStartMax": 200,
    "sizeEndMin": 200, "sizeEndMax": 200, "lifeTimeMin": 100000, "lifeTimeMax": 100000, "velocity": "0,0,0"})";

// The default camera looks down -z with y up: billboards take y as their up axis (IMU type 1).
constexpr const char* k_y_up = R"(, "render": {"imuType": 1})";

TEST_F(ParticleDrawTest, AHalfTransparentRedParticleBlendsOverBlack) {
    ParticleSystem& s = make(atlas_settings(R"(, "blendMode": "alpha")", k_single_red, k_y_up));
    ASSERT_TRUE(s.is_loaded());
    // Emitted on the render thread through on_gl, the same thread make created the system on.
    on_gl([&] { s.emit_particles(1); });
    EXPECT_EQ(s.get_live_count(), 1u);
    draw(s);
    // draw only adds the mesh entry to host.queue. Nothing reaches the stage until draw_queue runs
    // the renderer.
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
    const MeshDrawEntry& entry = host.queue.get_mesh_draws()[0];
    EXPECT_NE(entry.material->pass_bits & 0x002, 0u) << "drawn in the transparent list";
    EXPECT_EQ(entry.material->state_flags & NyxaMaterial::k_depth_write, 0) << "no depth writes";
    EXPECT_EQ(entry.material->get_params().transparent, 1);
    // draw_queue also sets transparent_draws, so it must run before that count is checked.
    const auto p = centre(draw_queue());
    EXPECT_EQ(transparent_draws, 1u);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 0, 1);
    EXPECT_NEAR(p[2], 0, 1);
}

// A rate of 200 gives a 5 ms interval, as the emission-rate test shows, so 16 ms holds three whole
// intervals and three particles. At four vertices and six indices per quad, that is 12 vertices
// and 18 indices.
TEST_F(ParticleDrawTest, ThreeParticlesAfterSixteenMillisecondsFillTwelveVerticesAndEighteenIndices) {
    ParticleSystem& s = make(atlas_settings("", k_single_red, k_y_up));
    on_gl([&] { s.set_emission_rate(200); });
    update(s, 16);
    EXPECT_EQ(s.get_live_count(), 3u);
    draw(s);
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
    const NyxaMesh& mesh = *host.queue.get_mesh_draws()[0].mesh;
    EXPECT_EQ(mesh.vertex_buffers.front()->count, 12u);
    ASSERT_NE(mesh.index_buffer, nullptr);
    EXPECT_EQ(mesh.index_buffer->count, 18u);
    // The default particleCountMax of 200 needs at most 800 vertices, so 16-bit indices suffice.
    EXPECT_FALSE(mesh.index_buffer->wide);
    // Any pixel that is not black shows the queued mesh reached the stage.
    EXPECT_GT(lit(draw_queue()), 0);
}

// frameDuration is 10 ms, yet after five 12 ms steps the particle is expected on frame 5: one
// frame per update, not the 6 that 60 ms / 10 ms would give. With blending off and the default
// white colour, the cell shows exactly its atlas colour.
TEST_F(ParticleDrawTest, ALoopingAtlasAnimationShowsCellFiveAfterFiveTwelveMillisecondSteps) {
    ParticleSystem& s = make(atlas_settings(R"(, "blendMode": "none", "frameAnimated": 1, "frameLoop": 1,
        "frameDuration": 10)", R"({"sizeStartMin": 200, "sizeStartMax": 200, "sizeEndMin": 200, "sizeEndMax": 200,
        "lifeTimeMin": 100000, "lifeTimeMax": 100000, "velocity": "0,0,0"})",
                                            R"(, "render": {"billboardType": "none"})"));
    on_gl([&] { s.emit_particles(1); });
    for (int i = 0; i < 5; ++i) update(s, 12);
    ASSERT_EQ(s.get_particles()[0].frame, 5u);

    // Room for the four vertices of the single quad, k_vertex_floats floats each.
    std::vector<float> vertices(4 * ParticleSystem::k_vertex_floats);
    s.build_quad_vertices(vertices.data(), glm::vec3(0, 0, 1536));
    // Cell 5 in the 4 × 2 grid is column 5 % 4 = 1 and row 5 / 4 = 1. Each cell is a quarter wide
    // and a half high, so u spans 0.25 to 0.5 and v runs from 1 on the first two vertices to 0.5
    // on the last two.
    const float expected[4][2] = {{0.25f, 1}, {0.5f, 1}, {0.25f, 0.5f}, {0.5f, 0.5f}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(vertices[v * ParticleSystem::k_vertex_floats + 7], expected[v][0]) << v;
        EXPECT_EQ(vertices[v * ParticleSystem::k_vertex_floats + 8], expected[v][1]) << v;
    }
    draw(s);
    const auto p = centre(draw_queue());
    const auto cell = atlas_cell_colour(5);
    // The centre pixel must equal atlas_cell_colour(5) in every channel.
    EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{cell[0], cell[1], cell[2]}));
}

// particleCountMax 20000 turns on wide indices: 20000 quads need 80000 vertices, past the 65535 a
// 16-bit index reaches. The index count is 20000 × 6 = 120000.
TEST_F(ParticleDrawTest, TwentyThousandParticlesDrawWith32BitIndices) {
    ParticleSystem& s = make(atlas_settings(R"(, "blendMode": "none")", R"({"sizeStartMin": 60, "sizeStartMax": 60,
        "sizeEndMin": 60, "sizeEndMax": 60, "lifeTimeMin": 100000, "lifeTimeMax": 100000, "velocity": "0,0,0"})",
                                            std::string(R"(, "particleCountMax": 20000)") + k_y_up));
    ASSERT_EQ(s.get_wide_indices(), 1);
    // Every particle starts at the emitter position, because the box in atlas_settings is given no
    // lengths. So 19999 of them pile up on the centre.
    on_gl([&] { s.emit_particles(20000); });
    EXPECT_EQ(s.get_live_count(), 20000u);
    // The last particle owns vertices 79996 to 79999. Moving it alone sideways makes it visible
    // only if its indices are not cut to 16 bits.
    s.get_particles()[19999].position.x = 400;
    draw(s);
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
    const NyxaMesh& mesh = *host.queue.get_mesh_draws()[0].mesh;
    EXPECT_TRUE(mesh.index_buffer->wide);
    EXPECT_EQ(mesh.index_buffer->count, 120000u);
    const std::vector<uint8_t> pixels = draw_queue();
    EXPECT_GT(pixel(pixels, k_target_side / 2, k_target_side / 2, k_target_side)[0], 0);
    // The last particle, moved 400 units right (about 31 pixels), is reached only by 32-bit indices.
    EXPECT_GT(pixel(pixels, k_target_side / 2 + 31, k_target_side / 2, k_target_side)[0], 0);
    // The stage stays black between the centre pile and the moved particle, so the light at +31
    // comes from the last particle, not from the width of the pile.
    EXPECT_EQ(pixel(pixels, k_target_side / 2 + 16, k_target_side / 2, k_target_side)[0], 0);
}

// With useGLPoints, a size of 16 lights a 16 × 16 block: 256 pixels by count and 16 by 16 by
// bounding box.
TEST_F(ParticleDrawTest, APointOfSizeSixteenCoversSixteenBySixteenPixels) {
    ParticleSystem& s = make(atlas_settings(R"(, "blendMode": "none")", R"({"sizeStartMin": 16, "sizeStartMax": 16,
        "sizeEndMin": 16, "sizeEndMax": 16, "lifeTimeMin": 100000, "lifeTimeMax": 100000, "velocity": "0,0,0"})",
                                            std::string(R"(, "useGLPoints": 1)") + k_y_up));
    on_gl([&] { s.emit_particles(1); });
    draw(s);
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
    EXPECT_EQ(host.queue.get_mesh_draws()[0].material->extra_state, gfx::STATE_PT_POINTS);
    int width = 0, height = 0;
    EXPECT_EQ(lit(draw_queue(), &width, &height), 256);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
}

// Each case runs apply_blend_mode on a fresh material, then checks the blend and separate-alpha
// bits and the four factors. The factors use the numbering of the settings test's name table: 0
// zero, 1 one, 2 srcColor, 3 oneMinusSrcColor, 4 srcAlpha, 5 oneMinusSrcAlpha.
TEST_F(ParticleDrawTest, TheBlendTable) {
    struct Case {
        ParticleBlend blend;
        uint8_t flags;  // blend and separate-alpha bits
        std::array<uint32_t, 4> factors;
    };
    // Mode 0 sets no blend bit and leaves 4, 5, 4, 5. Modes 9 and -1 fall outside the table and
    // get mode 2's factors. Mode 4 blends alpha separately as 0, 1. Mode 5 copies the four factors
    // it is given and sets separate alpha only when its flag is true.
    const Case cases[] = {
        {{0, false, 0, 0, 0, 0}, 0, {4, 5, 4, 5}},
        {{1, false, 0, 0, 0, 0}, NyxaMaterial::k_blend, {4, 5, 4, 5}},
        {{2, false, 0, 0, 0, 0}, NyxaMaterial::k_blend, {4, 1, 4, 5}},
        {{9, false, 0, 0, 0, 0}, NyxaMaterial::k_blend, {4, 1, 4, 5}},
        {{-1, false, 0, 0, 0, 0}, NyxaMaterial::k_blend, {4, 1, 4, 5}},
        {{3, false, 0, 0, 0, 0}, NyxaMaterial::k_blend, {0, 2, 4, 5}},
        {{4, false, 0, 0, 0, 0}, NyxaMaterial::k_blend | NyxaMaterial::k_separate_alpha, {1, 3, 0, 1}},
        {{5, true, 2, 3, 0, 1}, NyxaMaterial::k_blend | NyxaMaterial::k_separate_alpha, {2, 3, 0, 1}},
        {{5, false, 1, 1, 0, 0}, NyxaMaterial::k_blend, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend.mode);
        // A fresh material per case keeps bits from one mode out of the next.
        NyxaMaterial material;
        ParticleSystem::apply_blend_mode(c.blend, material);
        EXPECT_EQ(material.state_flags & (NyxaMaterial::k_blend | NyxaMaterial::k_separate_alpha), c.flags);
        EXPECT_EQ((std::array<uint32_t, 4>{material.blend_src_rgb, material.blend_dst_rgb, material.blend_src_alpha,
                                           material.blend_dst_alpha}),
                  c.factors);
    }
}

// A size of 2 puts the quad corners at ±1. Unbillboarded quads ignore even a constant stretch of
// 5. Speed stretch scales y by 0.5 × a speed of 10, giving 5. Constant stretch scales x by 3 while
// y stays 1.
TEST_F(ParticleDrawTest, QuadsStretchOnlyWhenBillboarded) {
    struct Case {
        const char* render;
        float hx, hy;
    };
    const Case cases[] = {
        {R"({"billboardType": "none", "stretchType": "constant", "stretchScale": "5,5,0"})", 1, 1},
        {R"({"billboardType": "billboard", "stretchType": "speed", "stretchScale": "0.1,0.5,0"})", 1, 5},
        {R"({"billboardType": "billboard", "stretchType": "constant", "stretchScale": "3,0.5,0"})", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.render);
        ParticleSystem& s = make(atlas_settings("", R"({"sizeStartMin": 2, "sizeStartMax": 2, "velocity": "0.1,0,0"})",
                                                std::string(R"(, "render": )") + c.render));
        on_gl([&] { s.emit_particles(1); });
        // Overwrites the velocity from the settings, so speed stretch works from a speed of 10
        // along y.
        s.get_particles()[0].velocity = {0, 10, 0};
        std::vector<float> v(4 * ParticleSystem::k_vertex_floats);
        s.build_quad_vertices(v.data(), glm::vec3(0, 0, 100));
        // Floats 9 and 10 of vertex 3 hold its corner offset. Vertex 0 carries the same x offset
        // negated.
        EXPECT_FLOAT_EQ(v[3 * ParticleSystem::k_vertex_floats + 9], c.hx);
        EXPECT_FLOAT_EQ(v[3 * ParticleSystem::k_vertex_floats + 10], c.hy);
        EXPECT_FLOAT_EQ(v[0 * ParticleSystem::k_vertex_floats + 9], -c.hx);
    }
}

// set_camera_uniforms is called directly, not through on_gl. The second component of its first
// vector picks the up vector: 1 gives y, 0 gives z, and 2 gives zero.
TEST_F(ParticleDrawTest, CameraUniformsFollowTheImuType) {
    ParticleSystem& s = make(atlas_settings("", k_single_red));
    struct Case {
        float imu;
        glm::vec4 up;
    };
    for (const Case& c : {Case{1, {0, 1, 0, 0}}, Case{0, {0, 0, 1, 0}}, Case{2, {0, 0, 0, 0}}}) {
        s.set_camera_uniforms({1, c.imu, 0, 0}, {4, 5, 6});
        const float* up = s.get_material()->get_uniform("u_cameraUp");
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(glm::make_vec4(up), c.up) << c.imu;
        // The camera position comes back padded with w = 1.
        EXPECT_EQ(glm::make_vec4(s.get_material()->get_uniform("u_modelCameraPosition")), glm::vec4(4, 5, 6, 1));
        EXPECT_EQ(glm::make_vec4(s.get_material()->get_uniform("u_billboardImuType")), glm::vec4(1, c.imu, 0, 0));
    }
}

// Effect time is read through a static getter, and each draw of a shader-effect system adds 1/60,
// so two draws give 2/60. Neither system emitted anything, yet each queues one quad of four
// vertices and six indices.
TEST_F(ParticleDrawTest, TwoShaderEffectsAdvanceTheEffectTimeByTwoSixtieths) {
    ParticleSystem& a = make(atlas_settings("", k_single_red, R"(, "shaderEffect": 1)"));
    ParticleSystem& b = make(atlas_settings("", k_single_red, R"(, "shaderEffect": 1)"));
    ASSERT_TRUE(a.is_shader_effect());
    draw(a);
    draw(b);
    EXPECT_NEAR(ParticleSystem::get_effect_time(), 2.0 / 60.0, 1e-12);
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 2u) << "one full-screen quad each, live particles or not";
    const NyxaMesh& mesh = *host.queue.get_mesh_draws()[0].mesh;
    EXPECT_EQ(mesh.vertex_buffers.front()->count, 4u);
    EXPECT_EQ(mesh.index_buffer->count, 6u);
}

TEST_F(ParticleDrawTest, WithoutLiveParticlesOnlyTheSubSystemsDraw) {
    // The spliced emission block lands right after the opening brace, ahead of the rate-0 block
    // atlas_settings appends. The sub-system is expected to emit, so the first block is the one
    // read.
    const std::string sub = atlas_settings("", k_single_red).insert(1, R"("emission": {"emissionRate": 500},)");
    // The parent particle lives 16 ms, so one 16 ms update kills it and creates one death
    // sub-system from the deadth list.
    ParticleSystem& s = make(atlas_settings("", R"({"lifeTimeMin": 16, "lifeTimeMax": 16})",
                                            R"(, "subEmitter": {"deadth": [)" + sub + "]}"));
    on_gl([&] { s.emit_particles(1); });
    update(s, 16);
    EXPECT_EQ(s.get_live_count(), 0u);
    ASSERT_EQ(s.get_death_sub_systems().size(), 1u);
    // A second update gives the sub-system, at rate 500, time to emit.
    update(s, 16);
    ASSERT_GT(s.get_death_sub_systems()[0]->get_live_count(), 0u);
    // The parent has no live particle, so only the sub-system's mesh is queued.
    draw(s);
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
    EXPECT_EQ(host.queue.get_mesh_draws()[0].mesh, s.get_death_sub_systems()[0]->get_mesh());
}

// A scene without a camera blocks the draw. host.scene is restored to the fixture scene before the
// hidden-parent half, which needs that camera.
TEST_F(ParticleDrawTest, NothingIsDrawnWithoutAPerspectiveCameraOrWhileAnAncestorIsHidden) {
    ParticleSystem& s = make(atlas_settings("", k_single_red));
    on_gl([&] { s.emit_particles(1); });
    Scene empty;
    host.scene = &empty;
    draw(s);
    EXPECT_TRUE(host.queue.get_mesh_draws().empty());
    host.scene = scene.get();

    Entity parent("parent");
    // The stack-made parent dies at the end of the test while the entity lives on until TearDown,
    // hence the set_parent(nullptr) on the last line.
    entities.back()->set_parent(&parent);
    parent.set_visible(false);
    auto* component = static_cast<ParticleComponent*>(entities.back()->find_component(COMPONENT_PARTICLE));
    // Drawing through the component honours the hidden ancestor: nothing is queued until the
    // parent is shown again.
    on_gl([&] { component->render(1.0f / 16); });
    EXPECT_TRUE(host.queue.get_mesh_draws().empty());
    parent.set_visible(true);
    on_gl([&] { component->render(1.0f / 16); });
    EXPECT_EQ(host.queue.get_mesh_draws().size(), 1u);
    entities.back()->set_parent(nullptr);
}

}  // namespace
}  // namespace ae::test
