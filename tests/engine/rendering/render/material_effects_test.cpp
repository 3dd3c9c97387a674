// What each material effect writes into its material, and the bloom chains' targets and passes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/rendering/render/bloom_chain.h"
#include "engine/rendering/render/material_effects.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "scene_fixture.h"

namespace ae::test {
namespace {

// Reads four floats so that a whole vec4 uniform can be compared at once. Returns an empty vector
// when the uniform was never set, which tells an absent uniform apart from one written as zeros.
std::vector<float> stored(const NyxaMaterial& material, const char* name) {
    const float* values = material.get_uniform(name);
    return values ? std::vector<float>(values, values + 4) : std::vector<float>();
}

// Hands the new effect to the material's effect set under its own type. The returned plain pointer
// stays usable while the material keeps the effect, so a test can change settings between
// apply_all() calls.
template <typename Effect>
Effect* install(NyxaMaterial& material, bool enabled) {
    auto effect = std::make_unique<Effect>();
    effect->enabled = enabled;
    Effect* kept = effect.get();
    material.effects.set_effect(std::move(effect), int(kept->type));
    return kept;
}

using MaterialEffectTest = EngineTest;

TEST_F(MaterialEffectTest, BloomMarksTheMaterialGlowingUntilItIsDisabled) {
    NyxaMaterial material;
    // No effect was installed, yet get_effect(0) below finds one. A new material's effect set
    // already holds an effect at slot 0, and applying it raises pass bit 0x20 and option bit 1.
    material.effects.apply_all(material, 1.0f / 16);
    EXPECT_EQ(material.pass_bits & 0x20u, 0x20u);
    EXPECT_EQ(material.options & 1u, 1u);
    material.effects.get_effect(0)->enabled = false;
    // Applying again with that effect disabled must clear both bits, not merely stop setting them.
    material.effects.apply_all(material, 1.0f / 16);
    EXPECT_EQ(material.pass_bits & 0x20u, 0u);
    EXPECT_EQ(material.options & 1u, 0u);
}

TEST_F(MaterialEffectTest, RimLightSweepsAnAxisOfTheBoundsOrTheGivenRange) {
    struct Case {
        uint16_t axis;
        float range_start, range_end;
        std::vector<float> time;
    };
    // Each expected vector is sweep, start, end, axis. With centre y 1 and half extent 2, axis 2
    // spans -1 to 3, while axes 1 and 3 span -1 to 1. The fourth value repeats the axis, and 7 is
    // written as 3.
    const Case cases[] = {
        {2, 0, 0, {0.25f, -1, 3, 2}},
        {1, 0, 0, {0.25f, -1, 1, 1}},
        {3, 0, 0, {0.25f, -1, 1, 3}},
        {0, 0, 0, {0.25f, -1, 1, 0}},
        // Past z there is no axis to read: it acts as z.
        {7, 0, 0, {0.25f, -1, 1, 3}},
        {2, 0.5f, 0, {0.25f, 0.5f, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        NyxaMaterial material;
        material.program = "mesh";
        // Only the y extent differs from x and z, which is what lets the cases tell axis 2 apart
        // from the others.
        material.effects.bounds.center = {0, 1, 0};
        material.effects.bounds.half_extents = {1, 2, 1};
        RimLightEffect* rim = install<RimLightEffect>(material, true);
        rim->sweep = 0.25f;
        rim->axis = c.axis;
        rim->range_start = c.range_start;
        rim->range_end = c.range_end;
        rim->color[0] = 0.5f;
        material.effects.apply_all(material, 1.0f);
        // Only red was set on the effect, yet the colour is written with alpha 1.
        EXPECT_EQ(stored(material, "u_rimlight_color"), (std::vector<float>{0.5f, 0, 0, 1}));
        EXPECT_EQ(stored(material, "u_rimLight_time"), c.time);
    }
    NyxaMaterial off;
    off.program = "mesh";
    install<RimLightEffect>(off, false)->color[0] = 0.5f;
    off.effects.apply_all(off, 1.0f);
    // Disabled, the colour is still written but as zeros, while the time uniform is never set.
    EXPECT_EQ(stored(off, "u_rimlight_color"), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(off.get_uniform("u_rimLight_time"), nullptr);
}

TEST_F(MaterialEffectTest, FlowStepsItsPhaseByTheFramesSecondsAfterWrapping) {
    NyxaMaterial material;
    material.program = "mesh";
    FlowEffect* flow = install<FlowEffect>(material, true);
    flow->phase = 2.05f;
    flow->period = 2.0f;
    // Worked: 2.05 wraps by the period 2 to 0.05, and this frame's step brings it to about 0.083,
    // which the first component carries.
    material.effects.apply_all(material, 1.0f / 33.0f);
    const std::vector<float> period = stored(material, "u_river_period");
    ASSERT_EQ(period.size(), 4u);
    EXPECT_NEAR(period[0], 0.083f, 1e-5f);
    EXPECT_EQ(period[1], 2.0f);
    EXPECT_NEAR(period[2], 0.2f, 1e-7f);
    EXPECT_EQ(period[3], 1.0f);
    // A flow effect never given a colour writes 0.3, 0.4, 0.45, 1.
    EXPECT_EQ(stored(material, "u_river_color"), (std::vector<float>{0.3f, 0.4f, 0.45f, 1}));
    // Disabled, the phase stands but is still handed over.
    flow->enabled = false;
    material.effects.apply_all(material, 1.0f / 33.0f);
    EXPECT_NEAR(stored(material, "u_river_period")[0], 0.083f, 1e-5f);
}

TEST_F(MaterialEffectTest, GrowSilhouetteFadeAndVertexAnimationWriteTheirValues) {
    NyxaMaterial material;
    material.program = "mesh";
    material.effects.bounds.center = {0, 1, 0};
    material.effects.bounds.half_extents = {1, 2, 1};
    GrowEffect* grow = install<GrowEffect>(material, false);
    SilhouetteEffect* silhouette = install<SilhouetteEffect>(material, false);
    FadeEffect* fade = install<FadeEffect>(material, true);
    fade->alpha = 0.25f;
    install<VertexAnimEffect>(material, false);
    // First round: grow, silhouette and vertex animation are disabled, and fade is enabled at
    // alpha 0.25.
    material.effects.apply_all(material, 1.0f);
    // A disabled grow still sets its define, to the disabled name, but writes no parameters.
    EXPECT_EQ(material.defines.at("NYXA_GROW"), HashedName("NYXA_DISABLED"));
    EXPECT_EQ(material.get_uniform("u_growparam"), nullptr);
    EXPECT_EQ(material.get_uniform("u_silhouette_color"), nullptr);
    EXPECT_EQ(material.pass_bits & 0x40u, 0u);
    // The pointer is taken once and read again after the second apply_all(), so the test relies on
    // global_material keeping its storage across applies.
    const float* global = material.get_params().global_material;
    // Fade writes 1 and its alpha into the first two components.
    EXPECT_EQ((std::vector<float>(global, global + 4)), (std::vector<float>{1, 0.25f, 0, 0}));
    // Vertex animation writes its config even while disabled.
    EXPECT_EQ(stored(material, "u_vertex_anim_config"), (std::vector<float>{1, 1, 0, 0}));

    grow->enabled = true;
    silhouette->enabled = true;
    fade->enabled = false;
    material.effects.apply_all(material, 1.0f);
    EXPECT_EQ(material.defines.at("NYXA_GROW"), HashedName("NYXA_ENABLED"));
    // With centre y 1 and half extent 2, the bounds are 4 tall and start at y -1; these are the
    // second and third values.
    EXPECT_EQ(stored(material, "u_growparam"), (std::vector<float>{0.999f, 4, -1, 0}));
    // Enabling the silhouette raises pass bit 0x40, which the first round showed clear, and writes
    // an opaque black colour.
    EXPECT_EQ(material.pass_bits & 0x40u, 0x40u);
    EXPECT_EQ(stored(material, "u_silhouette_color"), (std::vector<float>{0, 0, 0, 1}));
    // Turning fade off zeroes the same four values it had set.
    EXPECT_EQ((std::vector<float>(global, global + 4)), (std::vector<float>{0, 0, 0, 0}));
}

class BloomChainTest : public SceneTest {};

TEST_F(BloomChainTest, LevelsHalveFromTheQualitysBaseAndNeverVanish) {
    struct Case {
        gfx::ViewId first, last;
        int quality;
        float width, height;
        std::vector<std::pair<int, int>> levels;
    };
    // Worked: quality 1 starts at a third of 1080 x 1920, which is 360 x 640, and quality 3 starts
    // at full size. Each further level halves with integer division, so 45 goes to 22 and 135 to
    // 67. In the last case, 30 x 12 goes to 10 x 4, 5 x 2 and 2 x 1, and then 1 / 2 stays 1
    // instead of 0.
    const Case cases[] = {
        {12, 24, 1, 1080, 1920, {{360, 640}, {180, 320}, {90, 160}, {45, 80}, {22, 40}}},
        {12, 24, 3, 1080, 1920, {{1080, 1920}, {540, 960}, {270, 480}, {135, 240}, {67, 120}}},
        // The glow chain's own target is already divided; its levels start there.
        {25, 38, 0, 1080, 1920, {{360, 640}, {180, 320}, {90, 160}, {45, 80}, {22, 40}}},
        {12, 24, 1, 30, 12, {{10, 4}, {5, 2}, {2, 1}, {1, 1}, {1, 1}}},
    };
    CameraEntry camera = perspective(true);
    RenderTarget source;
    // The source is 16 x 16, and the level sizes in the cases follow the camera's viewport, not
    // the source's size.
    on_gl([&] { source.create_color_only(RenderTarget::describe_2d(gfx::TextureFormat::RGBA8, 16, 16, 0)); });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " q" << c.quality << " " << c.width);
        // Both quality settings are set so that whichever chain is built reads the case's value.
        AREngineConfigs::get_instance()->set_config_int(CFG_POST_PROCESS_BLOOM_QUALITY, c.quality);
        AREngineConfigs::get_instance()->set_config_int(CFG_EFFECT_BLOOM_QUALITY, c.quality);
        camera.viewport = {0, 0, c.width, c.height};
        BloomChain chain;
        on_gl([&] { ASSERT_TRUE(chain.setup(camera, &source, c.first, c.last)); });
        for (int level = 0; level < BloomChain::k_levels; ++level) {
            const TextureCreateInfo& info = chain.get_level(level)->get_color_info();
            EXPECT_EQ(std::make_pair(int(info.width), int(info.height)), c.levels[size_t(level)]) << level;
        }
        // Only the chain set up on the glow views, starting at 25, makes a glow target.
        EXPECT_EQ(chain.get_glow_target() != nullptr, c.first == 25);
        on_gl([&] { chain.release(); });
    }
    on_gl([&] { source.release(); });
}

TEST_F(BloomChainTest, AllGlowingRunsThePostProcessChainOtherwiseTheGlowChain) {
    struct Case {
        bool all_glowing;
        gfx::ViewId passes_first, passes_last, idle_first, idle_last;
    };
    // With every draw glowing, the post-process chain runs on views 14 to 22 and leaves 25 to 38
    // idle. With a dull draw added, the glow chain runs on 27 to 35 and leaves 12 to 23 idle.
    for (const Case c : {Case{true, 14, 22, 25, 38}, Case{false, 27, 35, 12, 23}}) {
        SCOPED_TRACE(c.all_glowing);
        queue.clear();
        queue.add_camera(perspective(true));
        // Material 0x021 glows; the frame-list cases put such a draw in both opaque and
        // glow_opaque.
        queue.add_mesh_draw(draw(material(0x021, {1, 1, 1, 1}), {-1, -1, -1}, {1, 2}));
        // A red draw with only 0x001 does not glow, so the frame is no longer all glowing.
        if (!c.all_glowing) queue.add_mesh_draw(draw(material(0x001, {1, 0, 0, 1}), {0, -1, -1}, {1, 2}));
        record();
        for (gfx::ViewId view = c.passes_first; view <= c.passes_last; ++view) EXPECT_EQ(draws_on(view), 1u) << view;
        for (gfx::ViewId view = c.idle_first; view <= c.idle_last; ++view) EXPECT_EQ(draws_on(view), 0u) << view;
        // The combine onto the main target.
        EXPECT_EQ(draws_on(c.all_glowing ? 24 : 38), 1u);
        // Each case ends its frame before the queue is cleared for the next.
        frame();
    }
}

TEST_F(BloomChainTest, TheOutlinePassOnTheGlowViewDrawsOnlyGlowingEntries) {
    // Both materials carry 0x040, the bit the frame-list cases send to outline, and only the
    // glowing one adds 0x020.
    const MeshDrawEntry glowing = draw(material(0x061, {1, 1, 1, 1}), {-1, -1, -1}, {1, 2});
    const MeshDrawEntry dull = draw(material(0x041, {1, 1, 1, 1}), {0, -1, -1}, {1, 2});
    RenderSystem* system = RenderSystem::get_instance();
    const CameraEntry camera = perspective();
    // A marker projection: if draw_outlines sets up the camera, it overwrites this value.
    system->projection_matrix = glm::mat4(2.0f);
    on_gl([&] { renderer->draw_outlines({&dull}, &camera, system, SceneRenderer::k_glow_opaque_view); });
    // On the glow view, the dull entry alone draws nothing.
    EXPECT_EQ(draws_on(SceneRenderer::k_glow_opaque_view), 0u);
    // Nothing drawn, no camera set up.
    EXPECT_EQ(system->projection_matrix, glm::mat4(2.0f));
    on_gl([&] { renderer->draw_outlines({&dull, &glowing}, &camera, system, SceneRenderer::k_glow_opaque_view); });
    EXPECT_EQ(draws_on(SceneRenderer::k_glow_opaque_view), 1u);
    EXPECT_NE(system->projection_matrix, glm::mat4(2.0f));
    on_gl([&] { renderer->draw_outlines({&dull, &glowing}, &camera, system, SceneRenderer::k_opaque_view); });
    // On the opaque view, both entries are drawn, glowing or not.
    EXPECT_EQ(draws_on(SceneRenderer::k_opaque_view), 2u);
    frame();
}

}  // namespace
}  // namespace ae::test
