// What a frame sets up around its draws: device resets, the time uniform, the cameras' views and
// the light uniforms the lit draws hand over.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/rendering/render/light_uniforms.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/render_target.h"
#include "engine/rendering/render/render_uniforms.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "scene_fixture.h"

namespace ae::test {
namespace {

// Fake clock the renderer reads through set_clock. Tests set it in nanoseconds.
int64_t s_clock_ns = 0;
int64_t test_clock() { return s_clock_ns; }

using SceneFrameTest = SceneTest;

TEST_F(SceneFrameTest, ResizeResetsTheDeviceOnceAndOnlyForANewSize) {
    // The device is reset to k_side first, so resizing to k_side counts as no change.
    on_gl([&] { gfx::reset(k_side, k_side, gfx::RESET_NONE); });
    // A zero width or height is ignored, and the current size queues no reset.
    for (const auto& size : {std::pair<int, int>{0, 720}, {720, 0}, {k_side, k_side}}) {
        renderer->resize(size.first, size.second);
        EXPECT_FALSE(renderer->is_reset_pending());
    }
    // A new size marks a reset. begin_frame performs it, clears the mark and leaves the device at
    // 32×48.
    renderer->resize(32, 48);
    EXPECT_TRUE(renderer->is_reset_pending());
    on_gl([&] { renderer->begin_frame(); });
    EXPECT_FALSE(renderer->is_reset_pending());
    EXPECT_EQ(gfx::get_resolution().width, 32u);
    EXPECT_EQ(gfx::get_resolution().height, 48u);
    // Once: a later frame leaves the device as it finds it.
    on_gl([&] {
        // The device is set back from outside. The next begin_frame keeps k_side, so the pending
        // reset ran only once.
        gfx::reset(k_side, k_side, gfx::RESET_NONE);
        renderer->begin_frame();
    });
    EXPECT_EQ(gfx::get_resolution().width, uint32_t(k_side));
}

TEST_F(SceneFrameTest, AMultisamplingChangeResetsWithItsFlagsAndClearsTheMark) {
    on_gl([&] { gfx::reset(k_side, k_side, gfx::RESET_NONE); });
    AREngineConfigs* configs = AREngineConfigs::get_instance();
    // A runtime MSAA change makes begin_frame reset with MSAA_2X as the reset flags and clear the
    // changed mark.
    configs->set_config_int_runtime(CFG_GLOBAL_MSAA, MSAA_2X);
    on_gl([&] { renderer->begin_frame(); });
    EXPECT_EQ(gfx::get_resolution().reset_flags, uint32_t(MSAA_2X));
    EXPECT_FALSE(configs->is_changed_at_runtime(CFG_GLOBAL_MSAA));
}

TEST_F(SceneFrameTest, TheTimeUniformCarriesSecondsAndWhatFloatRoundingLost) {
    s_clock_ns = 0;
    renderer->set_clock(test_clock);
    // Reset with the clock at 0; three seconds later, x is expected to read exactly 3.
    on_gl([&] { renderer->reset(); });
    s_clock_ns = 3'000'000'000;
    on_gl([&] { renderer->begin_frame(); });
    EXPECT_EQ(renderer->get_time_uniform(), glm::vec4(3.0f, 0.0f, 0.0f, 0.0f));

    // A day and a bit: the float keeps seconds to about a hundredth; the rest is in y.
    s_clock_ns = 86'400'123'456'789;
    on_gl([&] { renderer->begin_frame(); });
    // Near 86400 a float steps by 2⁻⁷ = 0.0078125, so x rounds to 86400.125 and y holds about
    // −0.001543211. Together they come within 1e-9 of the double.
    const double seconds = 86400.123456789;
    const glm::vec4 time = renderer->get_time_uniform();
    EXPECT_EQ(time.x, float(seconds));
    EXPECT_NE(time.y, 0.0f);
    EXPECT_NEAR(double(time.x) + double(time.y), seconds, 1e-9);
}

TEST_F(SceneFrameTest, TheScreenCameraIsCentredOnThePreviewAndTheMainCameraCoversIt) {
    struct Case {
        int preview_width, preview_height, screen_width, screen_height;
        std::array<float, 4> viewport;
    };
    // The screen is centred in the preview, offset by (preview − screen) / 2 on each axis. For
    // example, (1920 − 1600) / 2 = 160 and (1080 − 720) / 2 = 180.
    const Case cases[] = {
        {1080, 1920, 1080, 1600, {0, 160, 1080, 1600}},
        {1080, 1920, 720, 1920, {180, 0, 720, 1920}},
        {1080, 1920, 1080, 1920, {0, 0, 1080, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen_width);
        SceneRenderer sized(RenderSystem::get_instance(), c.preview_width, c.preview_height);
        RenderQueue frame_queue;
        frame_queue.set_size(c.screen_width, c.screen_height);
        frame_queue.add_camera(orthographic());
        frame_queue.add_camera(perspective());
        on_gl([&] { sized.render_frame(frame_queue); });
        ASSERT_NE(sized.get_screen_camera(), nullptr);
        EXPECT_EQ(sized.get_screen_camera()->viewport, c.viewport);
        ASSERT_NE(sized.get_main_camera(), nullptr);
        EXPECT_EQ(sized.get_main_camera()->viewport, (std::array<float, 4>{0, 0, float(c.preview_width),
                                                                           float(c.preview_height)}));
        // Running the frame flushes this case's pending draws before the next renderer records.
        frame();
    }
}

TEST_F(SceneFrameTest, AnOrthographicCameraAloneDrawsTheScreenListsWithBloomOff) {
    CameraEntry bloom = orthographic();
    bloom.values[3] = 1.0f;  // the bloom switch of a perspective camera means nothing here
    queue.add_camera(bloom);
    // The test expects exactly one draw on the screen opaque view from these two entries, and none
    // on the 3D opaque view.
    queue.add_mesh_draw(draw(material(0x011, {0, 1, 0, 1}), {0, 0, 0}, {16, 16}));
    queue.add_mesh_draw(draw(material(0x021, {1, 1, 1, 1}), {-1, -1, -1}, {2, 2}));
    record();
    // With no perspective camera there is no main camera, so neither the main target nor a bloom
    // target is made.
    EXPECT_EQ(renderer->get_main_camera(), nullptr);
    EXPECT_EQ(draws_on(SceneRenderer::k_screen_opaque_a_view), 1u);
    // The 3D list has no camera to be drawn with; nothing made for bloom.
    EXPECT_EQ(draws_on(SceneRenderer::k_opaque_view), 0u);
    EXPECT_EQ(get_shared_render_targets()->main_target, nullptr);
    EXPECT_EQ(get_shared_render_targets()->post_process_bloom, nullptr);
    frame();
}

TEST_F(SceneFrameTest, GlowViewsAreDividedByTheBloomQuality) {
    struct Case {
        int quality;
        gfx::ViewId view;
        std::array<uint16_t, 4> rect;
    };
    // For a 1080×1920 viewport: quality 0 and 1 give a third (360×640), 2 a half (540×960) and 3
    // the full size. View 11 keeps the full rect at quality 0, so only the glow views are divided.
    const Case cases[] = {
        {0, 25, {0, 0, 360, 640}}, {1, 26, {0, 0, 360, 640}},  {2, 25, {0, 0, 540, 960}},
        {3, 25, {0, 0, 1080, 1920}}, {0, 11, {0, 0, 1080, 1920}},
    };
    CameraEntry camera = perspective();
    camera.viewport = {0, 0, 1080, 1920};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        AREngineConfigs::get_instance()->set_config_int(CFG_EFFECT_BLOOM_QUALITY, c.quality);
        on_gl([&] { renderer->setup_camera_view(&camera, RenderSystem::get_instance(), c.view); });
        const gfx::ViewSettings settings = gfx::get_view_settings(c.view);
        EXPECT_EQ((std::array<uint16_t, 4>{settings.rect[0], settings.rect[1], settings.rect[2], settings.rect[3]}),
                  c.rect);
    }
}

TEST_F(SceneFrameTest, CameraSetUpWritesTheRenderSystemsMatricesAndAMissingCameraNothing) {
    RenderSystem* system = RenderSystem::get_instance();
    system->projection_matrix = glm::mat4(2.0f);
    // A null camera leaves the matrices as they were; the projection stays at the 2.0 diagonal.
    on_gl([&] { renderer->setup_camera_view(nullptr, system, 3); });
    EXPECT_EQ(system->projection_matrix, glm::mat4(2.0f));
    CameraEntry camera = perspective();
    camera.view = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5));
    on_gl([&] { renderer->setup_camera_view(&camera, system, 3); });
    EXPECT_EQ(system->view_matrix, camera.view);
    // A perspective projection holds −1 at column 2, row 3, the term that puts −z into w.
    EXPECT_EQ(system->projection_matrix[2][3], -1.0f);
}

// Sets direction x to 0.5 and intensity to 2; every other field keeps its default.
LightEntry light_of(LightType type, bool casts = false) {
    LightEntry light;
    light.type = uint8_t(type);
    light.params.type = uint8_t(type);
    light.params.cast_shadow = casts;
    light.params.direction[0] = 0.5f;
    light.params.intensity = 2.0f;
    return light;
}

TEST_F(SceneFrameTest, EachKindTakesAsManyLightsAsItsArrayAndItsUniformHold) {
    struct Case {
        LightType type;
        int given;
        int taken;
    };
    // The built-in uniforms hold 2 ambient vectors, 12 directional (6 lights), 8 point (4), 12 spot
    // (4) and 12 hemisphere (4).
    const Case cases[] = {
        {LightType::Ambient, 5, 2},    {LightType::Directional, 2, 2},  {LightType::Directional, 10, 6},
        {LightType::Point, 9, 4},      {LightType::Spot, 6, 4},         {LightType::Hemisphere, 6, 4},
        {LightType::SphericalHarmonics, 3, 1},
    };
    const ShaderDatabaseRef db = main_shader_database();
    ASSERT_NE(db, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        std::vector<LightEntry> lights(size_t(c.given), light_of(c.type));
        // Kind 9 is counted under none of the six kinds.
        lights.push_back(light_of(LightType(9)));  // unknown kinds are ignored
        LightArrays arrays;
        const LightCounts counts = write_light_arrays(lights, db.get(), arrays);
        const int counted[] = {counts.ambient, counts.directional, counts.point, counts.spot, counts.hemisphere,
                               counts.harmonics};
        // Only the given kind's count is non-zero, and it equals the number that kind can hold.
        for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(counted[kind], kind == int(c.type) ? c.taken : 0) << kind;
    }
    // A directional light's vectors: towards the light, then colour and intensity.
    LightArrays arrays;
    write_light_arrays({light_of(LightType::Directional), light_of(LightType::Directional)}, db.get(), arrays);
    // Each directional light uses two vectors. The first is the negated direction, so x 0.5
    // becomes −0.5. Index 3 is the second light's colour and intensity, and index 4 is still zero.
    EXPECT_EQ(arrays.directional[0], glm::vec4(-0.5f, 0.0f, -1.0f, 0.0f));
    EXPECT_EQ(arrays.directional[3], glm::vec4(1.0f, 1.0f, 1.0f, 2.0f));
    EXPECT_EQ(arrays.directional[4], glm::vec4(0.0f));
}

// The lit program's uniforms as GL holds them after the frame.
std::vector<float> program_uniform(gfx::ProgramHandle program, const char* name, int floats) {
    // The −99 fill shows a uniform the program lacks (location −1) as −99 instead of a plausible
    // zero.
    std::vector<float> value(size_t(floats), -99.0f);
    const GLuint gl_program = GLuint(gfx::get_internal(program));
    const GLint location = glGetUniformLocation(gl_program, name);
    // glGetUniformfv reads the linked program's current value, filling every float of a vec4 or
    // mat4.
    if (location >= 0) glGetUniformfv(gl_program, location, value.data());
    return value;
}

TEST_F(SceneFrameTest, LitDrawsCountOnlyTheLightsHandedOverAndTheFirstCastingLightFeedsTheShadow) {
    auto lit = material(0x001, {1, 1, 1, 1});
    // These defines select PBR lighting with shadow mapping in the mesh program.
    lit->defines["NYXA_MESH_LIGHTING"] = "NYXA_LIGHTING_PBR";
    lit->defines["NYXA_SHADOW_MAPPING"] = "NYXA_ENABLED";
    queue.add_camera(perspective());
    // The opaque list goes near to far: the plain draw comes second.
    MeshDrawEntry first = draw(lit, {-1, -1, -1}, {1, 2});
    // Looking down −z from the origin, z −0.5 is nearer than the plain draw's −1, so this draw is
    // sorted first.
    first.box_center[2] = -0.5f;
    MeshDrawEntry plain = draw(lit, {0, -1, -1}, {1, 2});
    // The plain draw sets no shadow matrix, so the value left after the frame is the first draw's.
    plain.plain = true;
    queue.add_mesh_draw(first);
    queue.add_mesh_draw(plain);
    // Eight directional lights; the first casts nothing, the second does.
    for (int i = 0; i < 8; ++i) {
        // Only light 1 casts. Each light's transform moves x by its index.
        const LightEntry light = light_of(LightType::Directional, i == 1);
        queue.add_light(light.type, light.params, glm::translate(glm::mat4(1.0f), glm::vec3(float(i), 0, 0)),
                        light.projection);
    }
    run_frame();
    // Eight lights are given and six are taken, the directional limit.
    EXPECT_EQ(renderer->get_light_counts().directional, 6);
    std::vector<float> count, shadow_cast;
    on_gl([&] {
        count = program_uniform(lit->get_program(), "u_lightCount", 4);
        shadow_cast = program_uniform(lit->get_program(), "u_shadow_cast", 16);
    });
    // The second component carries the directional count.
    EXPECT_EQ(count, (std::vector<float>{0, 6, 0, 0}));
    // The casting light's view (x + 1) times the first draw's model; the plain draw sets none.
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)) * first.model;
    EXPECT_EQ(shadow_cast, std::vector<float>(&expected[0][0], &expected[0][0] + 16));
}


// Before each test, puts a 64×64 D32 colour-only shadow target in the shared record and turns
// shadows on.
class ShadowPassTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        SharedRenderTargets& shared = *get_shared_render_targets();
        shared.shadow_target = std::make_unique<RenderTarget>();
        on_gl([&] {
            shared.shadow_target->create_color_only(RenderTarget::describe_2d(gfx::TextureFormat::D32, 64, 64, 0x2150A));
        });
        shared.shadow_enabled = true;
    }
    // Adds a casting light of type 1 at the identity transform with the given projection.
    void add_light(const glm::mat4& projection) {
        LightParams params;
        params.type = 1;
        params.cast_shadow = true;
        queue.add_light(1, params, glm::mat4(1.0f), projection);
    }
};

TEST_F(ShadowPassTest, EveryCasterIsDrawnForEveryCastingLightWithThePassState) {
    queue.add_camera(perspective());
    // Two casters and two casting lights should give 2 × 2 = 4 shadow draws.
    queue.add_mesh_draw(draw(material(0x00D, {1, 1, 1, 1}), {-1, -1, -1}, {1, 2}));
    queue.add_mesh_draw(draw(material(0x00D, {1, 1, 1, 1}), {0, -1, -1}, {1, 2}));
    const glm::mat4 second = glm::ortho(-2.0f, 2.0f, -2.0f, 2.0f, -5.0f, 5.0f);
    add_light(glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, -5.0f, 5.0f));
    add_light(second);
    record();
    const std::vector<gfx::PendingDraw> shadow = gfx::get_pending_draws(SceneRenderer::k_shadow_view);
    uint32_t drawn = 0;
    for (const gfx::PendingDraw& pending : shadow) {
        // Entries without a program, such as a touch, are not draws.
        if (!gfx::is_valid(pending.program)) continue;
        ++drawn;
        // Depth only, tested and written, back faces of the light's view culled; the view id
        // does not leak into the state.
        EXPECT_EQ(pending.state, gfx::STATE_WRITE_Z | gfx::STATE_DEPTH_TEST_LESS | gfx::STATE_CULL_CW | gfx::STATE_MSAA);
    }
    EXPECT_EQ(drawn, 4u);
    // The renderer keeps the last casting light's projection.
    EXPECT_EQ(renderer->get_shadow_projection(), second);
    EXPECT_TRUE(get_shared_render_targets()->shadow_map_has_content);
    const NyxaMaterial& shadow_material = *get_shared_render_targets()->shadow_material;
    EXPECT_EQ(shadow_material.defines.at("NYXA_SHADOW_MAPPING"), HashedName("NYXA_ENABLED"));
    frame();
}

TEST_F(ShadowPassTest, WithoutCastersTheMapIsClearedOnceAndWithoutReceiversNothingRuns) {
    queue.add_camera(perspective());
    // With this material's pass bits, the test expects no caster.
    queue.add_mesh_draw(draw(material(0x009, {1, 1, 1, 1}), {-1, -1, -1}, {1, 2}));
    add_light(glm::mat4(1.0f));
    record();
    // The single pending entry is the touch that clears the map.
    EXPECT_EQ(gfx::get_pending_draws(SceneRenderer::k_shadow_view).size(), 1u);  // the clear's touch
    EXPECT_FALSE(get_shared_render_targets()->shadow_map_has_content);
    frame();
    // The same queue again submits nothing, because the map is already clear.
    record();
    EXPECT_TRUE(gfx::get_pending_draws(SceneRenderer::k_shadow_view).empty());
    frame();

    // Casters without a receiver draw no map.
    queue.clear();
    queue.add_camera(perspective());
    queue.add_mesh_draw(draw(material(0x005, {1, 1, 1, 1}), {-1, -1, -1}, {1, 2}));
    add_light(glm::mat4(1.0f));
    record();
    // Casters with no receiver leave the shadow view empty.
    EXPECT_TRUE(gfx::get_pending_draws(SceneRenderer::k_shadow_view).empty());
    frame();
}

}  // namespace
}  // namespace ae::test
