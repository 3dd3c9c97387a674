// Materials against the built-in shader database: what `apply` stores and hands to the device, the
// blend modes, the uniform store, texture slots and copies, drawn for real with the "mesh" program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/constants.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/preview_size.h"
#include "material_draw_fixture.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Copies `floats` values from the material's uniform store; a name that is not stored gives an
// empty vector, so the comparisons fail instead of reading through a null pointer.
std::vector<float> stored(const NyxaMaterial& material, const char* name, size_t floats = 4) {
    const float* values = material.get_uniform(name);
    return values ? std::vector<float>(values, values + floats) : std::vector<float>();
}

class MaterialTest : public MaterialDrawTest {
protected:
    // The value the program holds for a vec4 uniform, read from GL.
    std::vector<float> program_value(const NyxaMaterial& material, const char* name) {
        // The -99 sentinel survives when GL finds no location for the name, so a missing uniform
        // shows up as four -99s.
        std::vector<float> value(4, -99.0f);
        on_gl([&] {
            // get_internal yields the GL program name behind the device's program handle.
            const GLuint program = GLuint(gfx::get_internal(material.get_program()));
            const GLint location = glGetUniformLocation(program, name);
            if (location >= 0) glGetUniformfv(program, location, value.data());
        });
        return value;
    }
};

TEST_F(MaterialTest, DefaultMaterialStoresItsParametersAndDrawsTheMeshInItsBaseColour) {
    NyxaMaterial material;
    material.program = "mesh";
    // The whole default state word, pinned as one value; the flag-by-flag cases are in
    // TheRenderStateFollowsTheMaterialsFlags.
    EXPECT_EQ(material.render_state(), 0x010000400000001Full);
    // x = 4 falls on the drawn mesh and x = 27 on the uncovered black background.
    const std::vector<uint8_t> picture = draw(material);
    // Unlit: the base colour, white.
    EXPECT_EQ(pixel(picture, 4, 16, k_side), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(picture, 27, 16, k_side), (std::array<int, 4>{0, 0, 0, 255}));
    // The lit variant reads the metallic-roughness factors too.
    material.defines["NYXA_MESH_LIGHTING"] = "NYXA_LIGHTING_PBR";
    // Drawing applies the material again, so the metallic-roughness factors below are stored by
    // the lit variant.
    draw(material);

    EXPECT_EQ(stored(material, "u_base_color"), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(stored(material, "u_tex_flip"), (std::vector<float>{0, 0, 1, -1}));
    EXPECT_EQ(stored(material, "u_metallicRoughness"), (std::vector<float>{1, 1, 0, 0}));
    EXPECT_EQ(stored(material, "u_blendType"), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(stored(material, "u_sheenColor"), (std::vector<float>{0, 0, 0, 0}));
    // Stored only for the Blinn-Phong model.
    EXPECT_EQ(material.get_uniform("u_blinnPhong"), nullptr);
    // What the device handed the program.
    EXPECT_EQ(program_value(material, "u_base_color"), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(program_value(material, "u_tex_flip"), (std::vector<float>{0, 0, 1, -1}));
    EXPECT_EQ(program_value(material, "u_metallicRoughness"), (std::vector<float>{1, 1, 0, 0}));
}

TEST_F(MaterialTest, AddedBlendsInTheShaderOverTheLastPictureAtThePreviewSize) {
    // The preview size set here reappears as the x and y of u_blendType after apply.
    set_preview_size(360, 640);
    NyxaMaterial material;
    material.program = "mesh";
    material.set_blend_type_by_name("Added");
    // "Added" is blend type 2; it clears blend_dst_rgb and marks the material transparent.
    EXPECT_EQ(material.get_blend_type(), 2);
    EXPECT_EQ(material.blend_dst_rgb, 0u);
    EXPECT_EQ(material.get_params().transparent, 1);
    const uint64_t state = material.render_state();
    // The blended material writes no depth, turns on independent blending and still tests depth
    // with less.
    EXPECT_EQ(state & gfx::STATE_WRITE_Z, 0u);
    EXPECT_NE(state & gfx::STATE_BLEND_INDEPENDENT, 0u);
    EXPECT_NE(state & gfx::STATE_DEPTH_TEST_LESS, 0u);
    // Source alpha, zero; one, one for alpha.
    EXPECT_EQ(state & gfx::STATE_BLEND_MASK,
              gfx::state_blend_func_separate(gfx::STATE_BLEND_SRC_ALPHA, gfx::STATE_BLEND_ZERO,
                                             gfx::STATE_BLEND_SRC_ALPHA, gfx::STATE_BLEND_INV_SRC_ALPHA));
    // The shader does the blending itself: the NYXA_BLEND define is set and an s_lastDrawTex slot
    // is added.
    ASSERT_EQ(material.defines.count("NYXA_BLEND"), 1u);
    EXPECT_EQ(material.defines.at("NYXA_BLEND"), HashedName("NYXA_ENABLED"));
    EXPECT_TRUE(material.has_texture("s_lastDrawTex"));
    on_gl([&] { material.apply(); });
    // u_blendType holds width 360, height 640, then 0 and 1.
    EXPECT_EQ(stored(material, "u_blendType"), (std::vector<float>{360, 640, 0, 1}));
}

TEST_F(MaterialTest, BlendModesAreFoundByTheirExactNames) {
    struct Case {
        const char* name;
        int type;
    };
    // Names match case-sensitively: "snowhue" is not "SnowHue", and a lowercase, empty or unknown
    // name leaves the type at the 5 set just before.
    const Case cases[] = {{"SnowHue", 28}, {"OPAQUE", 0}, {"BLEND", 1}, {"snowhue", 5}, {"", 5}, {"Nothing", 5}};
    for (const Case& c : cases) {
        NyxaMaterial material;
        material.set_blend_type(5);
        material.set_blend_type_by_name(c.name);
        EXPECT_EQ(material.get_blend_type(), c.type) << "'" << c.name << "'";
    }
    NyxaMaterial blended;
    blended.set_blend_type(1);
    // Type 1 blends colour with source alpha and inverse source alpha and alpha with one and one,
    // without independent blending.
    EXPECT_EQ(blended.render_state() & gfx::STATE_BLEND_MASK,
              gfx::state_blend_func_separate(gfx::STATE_BLEND_SRC_ALPHA, gfx::STATE_BLEND_INV_SRC_ALPHA,
                                             gfx::STATE_BLEND_ONE, gfx::STATE_BLEND_ONE));
    EXPECT_EQ(blended.render_state() & gfx::STATE_BLEND_INDEPENDENT, 0u);
}

TEST_F(MaterialTest, CasesOlderThanFaceTrackingAreDepthTestedByteWise) {
    struct Case {
        const char* version;
        bool depth_tested;
    };
    // Byte-wise, "2.10.0" sorts before "2.2.0".
    const Case cases[] = {{"2.1.9", true}, {"2.10.0", true}, {"2.2.0", false}, {"3.0", false}};
    NyxaMaterial material;
    // Clears the material's own depth-test flag, so only the version rule can turn depth testing
    // on.
    material.state_flags &= uint8_t(~NyxaMaterial::k_depth_test);
    for (const Case& c : cases) {
        // Constants::compatible_version is shared state; after the loop it is left at the last
        // case, "3.0".
        Constants::compatible_version = c.version;
        EXPECT_EQ((material.render_state() & gfx::STATE_DEPTH_TEST_MASK) == gfx::STATE_DEPTH_TEST_LESS, c.depth_tested)
            << c.version;
    }
}

TEST_F(MaterialTest, UniformsKeepTheirRunsAndUpdatesStayInsideThem) {
    NyxaMaterial material;
    const float time[4] = {7, 7, 7, 7};
    // Uniforms are laid out in the order they are first set: u_time takes one vector, u_lightPoint
    // the two after it, and u_navi_fade the next one.
    material.set_uniform("u_time", 1, time);
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    material.set_uniform("u_lightPoint", 2, two);
    const float after[4] = {9, 9, 9, 9};
    material.set_uniform("u_navi_fade", 1, after);

    // Updating writes vectors first and first + 1 of the run, in place.
    const float update[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    material.set_uniform("u_lightPoint", 2, update);
    const float* run = material.get_uniform("u_lightPoint");
    // u_lightPoint begins 4 floats after u_time, so its run follows directly after u_time's single
    // vector.
    EXPECT_EQ(run - material.get_uniform("u_time"), 4);
    EXPECT_EQ(std::vector<float>(run, run + 8), std::vector<float>(update, update + 8));
    // Three elements into a run of two write two; the next uniform keeps its vector.
    const float three[12] = {20, 20, 20, 20, 21, 21, 21, 21, 22, 22, 22, 22};
    // The write is cut to the run's two vectors; the third vector (22s) is dropped instead of
    // spilling into u_navi_fade.
    material.set_uniform("u_lightPoint", 3, three);
    EXPECT_EQ(std::vector<float>(run, run + 8), (std::vector<float>{20, 20, 20, 20, 21, 21, 21, 21}));
    EXPECT_EQ(stored(material, "u_navi_fade"), (std::vector<float>{9, 9, 9, 9}));
    EXPECT_EQ(stored(material, "u_time"), (std::vector<float>{7, 7, 7, 7}));

    // A matrix takes four vectors.
    float matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = float(i);
    material.set_uniform_mat4("u_shadow_cast", 1, matrix);
    material.set_uniform("u_cameraUp", 1, time);
    // The mat4 takes 16 floats, so u_cameraUp, set after it, starts 16 floats later.
    EXPECT_EQ(material.get_uniform("u_cameraUp") - material.get_uniform("u_shadow_cast"), 16);
    EXPECT_EQ(stored(material, "u_shadow_cast", 16), std::vector<float>(matrix, matrix + 16));
    // A vector written over a matrix's run replaces its first vector only.
    material.set_uniform("u_shadow_cast", 1, after);
    // Only the first four floats are replaced; the matrix's second vector keeps 4, 5, 6, 7.
    EXPECT_EQ(stored(material, "u_shadow_cast", 8), (std::vector<float>{9, 9, 9, 9, 4, 5, 6, 7}));
    // Floats are stored as the x of their vectors.
    const float floats[2] = {0.5f, 0.25f};
    material.set_uniform_floats("u_spHarmonics", 2, floats);
    // Each float is padded to a vector with zeros: 0.5 becomes {0.5, 0, 0, 0}.
    EXPECT_EQ(stored(material, "u_spHarmonics", 8), (std::vector<float>{0.5f, 0, 0, 0, 0.25f, 0, 0, 0}));

    // A run that would pass the 16-bit vector indices is refused; the store stays as it was.
    {
        LogCapture log;
        const std::vector<float> matrices(size_t(20000) * 16, 1.0f);
        // 20000 matrices of 4 vectors make 80000 vectors, more than a 16-bit index can reach, so
        // the run is refused and the count appears in the log.
        material.set_uniform_mat4("u_projmtx", 20000, matrices.data());
        EXPECT_EQ(material.get_uniform("u_projmtx"), nullptr);
        EXPECT_TRUE(log.contains("uniform u_projmtx of 80000 vectors"));
    }

    // Names the database lacks are not stored.
    material.set_uniform("u_not_in_the_database", 1, time);
    EXPECT_EQ(material.get_uniform("u_not_in_the_database"), nullptr);
    EXPECT_FALSE(material.shader_has_uniform("u_not_in_the_database"));
    EXPECT_TRUE(material.shader_has_uniform("u_time"));
}

TEST_F(MaterialTest, TextureSlotsAreOnePerSamplerAndMarkTheKnownOnesUsed) {
    NyxaMaterial material;
    const GpuTextureRef red = solid_texture("red_probe", {255, 0, 0, 255});
    material.set_texture(red, "s_texColor");
    // Setting the same sampler twice keeps one slot, so three distinct samplers make three slots.
    material.set_texture(red, "s_texColor");
    material.set_texture(red, "s_flowMap");
    material.set_texture(red, "s_texSubsurface");
    EXPECT_EQ(material.get_textures().size(), 3u);
    // s_texColor sets used flag 0 and s_texSubsurface sets flag 9.
    EXPECT_EQ(material.get_texture_used()[0], 1.0f);
    EXPECT_EQ(material.get_texture_used()[9], 1.0f);
    EXPECT_EQ(material.get_texture("s_texColor"), red);

    material.remove_texture("s_texColor");
    // Removing an absent name or a null name changes nothing.
    material.remove_texture("s_absent");
    material.remove_texture(nullptr);
    // Removal clears the slot's used flag as well as the slot.
    EXPECT_EQ(material.get_texture_used()[0], 0.0f);
    EXPECT_FALSE(material.has_texture("s_texColor"));
    // Later slots keep their order.
    ASSERT_EQ(material.get_textures().size(), 2u);
    EXPECT_EQ(material.get_textures()[0].sampler, "s_flowMap");
    EXPECT_EQ(material.get_textures()[1].sampler, "s_texSubsurface");
    EXPECT_EQ(material.get_texture_used()[9], 1.0f);
}

TEST_F(MaterialTest, AnEmptySlotSamplesTransparentAndAFilledOneItsTexture) {
    NyxaMaterial material;
    material.program = "mesh";
    // A slot holding null samples transparent black, 0, 0, 0, 0, at a covered pixel.
    material.set_texture(nullptr, "s_texColor");
    EXPECT_EQ(pixel(draw(material), 4, 16, k_side), (std::array<int, 4>{0, 0, 0, 0}));
    material.set_texture(solid_texture("green_probe", {0, 255, 0, 255}), "s_texColor");
    EXPECT_EQ(pixel(draw(material), 4, 16, k_side), (std::array<int, 4>{0, 255, 0, 255}));
    // Empties the slot again, so the material holds no probe texture when it is destroyed.
    material.set_texture(nullptr, "s_texColor");
}

TEST_F(MaterialTest, TheLastDrawSlotTakesTheRenderersLastPictureOnceItExists) {
    NyxaMaterial material;
    // Blend type 2 adds the s_lastDrawTex slot, but it stays empty while no resource named
    // "lastDrawTex" exists.
    material.set_blend_type(2);
    EXPECT_EQ(material.get_texture("s_lastDrawTex"), nullptr);
    on_gl([&] { material.apply(); });
    EXPECT_EQ(material.get_texture("s_lastDrawTex"), nullptr);
    // Registering a texture under "lastDrawTex" lets the next apply fill the slot with it.
    const GpuTextureRef last = solid_texture("lastDrawTex", {1, 2, 3, 4});
    on_gl([&] { material.apply(); });
    EXPECT_EQ(material.get_texture("s_lastDrawTex"), last);
    material.set_texture(nullptr, "s_lastDrawTex");
}

TEST_F(MaterialTest, ACopyHasNoNameAndHoldsEachTextureUntilBothGo) {
    std::weak_ptr<GpuTexture> watched;
    {
        // The copy constructor leaves the name empty but copies fields such as blend_src_alpha and
        // the texture slots; assignment keeps the target's own name.
        auto named = std::make_unique<NyxaMaterial>("skin");
        const GpuTextureRef texture = solid_texture("copied_probe", {9, 9, 9, 9});
        watched = texture;
        named->set_texture(texture, "s_texColor");
        named->blend_src_alpha = 7;
        EXPECT_EQ(named->get_name(), "skin");
        auto copy = std::make_unique<NyxaMaterial>(*named);
        EXPECT_EQ(copy->get_name(), "");
        EXPECT_EQ(copy->blend_src_alpha, 7u);
        EXPECT_EQ(copy->get_texture("s_texColor"), texture);
        // An assigned material keeps its own name.
        NyxaMaterial other("other");
        other = *named;
        EXPECT_EQ(other.get_name(), "other");
        other.remove_texture("s_texColor");

        // After the resource manager and the named material drop it, the copy is the texture's
        // last holder, so the weak pointer has not expired.
        EXPECT_TRUE(resources->remove_texture({"copied_probe"}));
        named.reset();
        EXPECT_FALSE(watched.expired());
        EXPECT_TRUE(is_live(copy->get_texture("s_texColor")));
        // Releasing the last holder frees the GPU texture, so it is done on the GL side.
        on_gl([&] { copy.reset(); });
    }
    EXPECT_TRUE(watched.expired());
}

TEST_F(MaterialTest, EffectsStartWithBloomAndCopiesCloneThem) {
    NyxaMaterial material;
    // A new material has an enabled Bloom effect in slot 0 and nothing in any other slot.
    BaseEffect* bloom = material.effects.get_effect(0);
    ASSERT_NE(bloom, nullptr);
    EXPECT_TRUE(bloom->enabled);
    EXPECT_EQ(bloom->type, EffectSlot::Bloom);
    for (int slot = 1; slot < k_effect_slot_count; ++slot) EXPECT_EQ(material.effects.get_effect(slot), nullptr);

    bloom->enabled = false;
    material.effects.bounds.center = {1, 2, 3};
    // The copy gets its own Bloom object with enabled false copied, but its bounds center starts
    // at zero rather than {1, 2, 3}.
    NyxaMaterial copy(material);
    ASSERT_NE(copy.effects.get_effect(0), nullptr);
    EXPECT_NE(copy.effects.get_effect(0), bloom);
    EXPECT_FALSE(copy.effects.get_effect(0)->enabled);
    EXPECT_EQ(copy.effects.bounds.center, (std::array<float, 3>{0, 0, 0}));

    // Passing slot 7 for a Bloom effect leaves slot 0 holding the original; setting null in slot 0
    // empties it.
    material.effects.set_effect(std::make_unique<BloomEffect>(), 7);
    EXPECT_EQ(material.effects.get_effect(0), bloom);
    material.effects.set_effect(nullptr, 0);
    EXPECT_EQ(material.effects.get_effect(0), nullptr);
}

TEST_F(MaterialTest, TheRenderStateFollowsTheMaterialsFlags) {
    struct Case {
        const char* what;
        void (*set)(NyxaMaterial&);
        uint64_t state;
    };
    // Each case starts from a fresh material: MSAA and depth-test-less always, colour writes
    // unless pass_bits turns them off.
    constexpr uint64_t k_base = gfx::STATE_MSAA | gfx::STATE_DEPTH_TEST_LESS;
    constexpr uint64_t k_colour = gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A;
    const Case cases[] = {
        {"no colour writes", [](NyxaMaterial& m) { m.pass_bits = NyxaMaterial::k_pass_no_color; },
         k_base | gfx::STATE_WRITE_Z},
        {"cull both", [](NyxaMaterial& m) { m.cull_flags = 3; },
         k_base | k_colour | gfx::STATE_WRITE_Z | gfx::STATE_CULL_CW | gfx::STATE_CULL_CCW},
        {"extra bits", [](NyxaMaterial& m) { m.extra_state = gfx::STATE_PT_LINES; },
         k_base | k_colour | gfx::STATE_WRITE_Z | gfx::STATE_PT_LINES},
        {"one blend pair", [](NyxaMaterial& m) { m.state_flags = NyxaMaterial::k_blend | NyxaMaterial::k_depth_test; },
         k_base | k_colour | gfx::STATE_BLEND_ALPHA},
        {"blend factors", [](NyxaMaterial& m) {
             m.state_flags = NyxaMaterial::k_blend | NyxaMaterial::k_separate_alpha | NyxaMaterial::k_depth_test;
             // Factor numbers 1, 12, 0 and 8 come out as ONE, INV_FACTOR, ZERO and DST_COLOR in
             // the expected state.
             m.blend_src_rgb = 1;
             m.blend_dst_rgb = 12;
             m.blend_src_alpha = 0;
             m.blend_dst_alpha = 8;
         },
         k_base | k_colour |
             gfx::state_blend_func_separate(gfx::STATE_BLEND_ONE, gfx::STATE_BLEND_INV_FACTOR, gfx::STATE_BLEND_ZERO,
                                            gfx::STATE_BLEND_DST_COLOR)},
    };
    for (const Case& c : cases) {
        NyxaMaterial material;
        c.set(material);
        EXPECT_EQ(material.render_state(), c.state) << c.what;
    }
}

TEST_F(MaterialTest, ParameterUniformsFollowTheShadingModelAndTheGlobalFlag) {
    NyxaMaterial material;
    // With the global flag set, u_global_material is stored as {0, 0.5, 1, 0}, where 0.5 is
    // global_material[1].
    material.get_params().use_global_material = 1;
    material.get_params().global_material[1] = 0.5f;
    material.get_params().sheen_enabled = 1;
    material.get_params().sheen_color[0] = 0.25f;
    // state_floats[2] ends up as the x of u_map_intensity.
    material.state_floats[2] = 0.75f;
    // Shading model 1 stores u_blinnPhong, here {0.25, 32, 0, 0}.
    material.set_shading_model(1);
    on_gl([&] { material.apply(); });
    EXPECT_EQ(stored(material, "u_global_material"), (std::vector<float>{0, 0.5f, 1, 0}));
    EXPECT_EQ(stored(material, "u_sheenColor"), (std::vector<float>{0.25f, 0, 0, 1}));
    EXPECT_EQ(stored(material, "u_map_intensity"), (std::vector<float>{0.75f, 0, 0, 0}));
    EXPECT_EQ(stored(material, "u_blinnPhong"), (std::vector<float>{0.25f, 32, 0, 0}));
    // Another model stores it no more, but the stored value stays.
    material.get_params().blinn_phong[0] = 2;
    // Under model 2, blinn_phong[0] = 2 is not written, so u_blinnPhong keeps the value from the
    // earlier apply.
    material.set_shading_model(2);
    on_gl([&] { material.apply(); });
    EXPECT_EQ(stored(material, "u_blinnPhong"), (std::vector<float>{0.25f, 32, 0, 0}));
    // Only the state: nothing is stored.
    material.get_params().base_color[0] = 0;
    // apply(true) sets only the render state, so the base_color change is not stored.
    on_gl([&] { material.apply(true); });
    EXPECT_EQ(stored(material, "u_base_color"), (std::vector<float>{1, 1, 1, 1}));
}

}  // namespace
}  // namespace ae::test
