// The "mesh" program's shading: the unlit colour, the metallic-roughness lighting with its light
// arrays, normal map and shadow map.
#include <cmath>

#include "mesh_program_fixture.h"

namespace ae::test::mesh_programs {
namespace {

const std::map<std::string, std::string> k_unlit = {{"NYXA_MESH_LIGHTING", "NYXA_LIGHTING_NONE"}};
const std::map<std::string, std::string> k_pbr = {{"NYXA_MESH_LIGHTING", "NYXA_LIGHTING_PBR"}};

std::map<std::string, std::string> with(std::map<std::string, std::string> choices, const char* group, const char* define) {
    choices[group] = define;
    return choices;
}

class MeshShadingTest : public MeshProgramTest {
protected:
    // The centre pixel of the square drawn with these choices after `setup`.
    Pixel centre(const std::map<std::string, std::string>& choices, const std::function<void()>& setup) {
        MeshDraw draw;
        draw.choices = choices;
        const std::vector<uint8_t> pixels = draw_and_read({draw}, [&] {
            default_uniforms();
            setup();
        });
        return pixel_at(pixels, 32, 32);
    }
};

TEST_F(MeshShadingTest, UnlitIsBaseColourTimesTextureWhileTheTextureIsUsed) {
    const gfx::TextureHandle texture = solid_texture(200, 100, 50, 255);
    struct Case {
        float used;
        Pixel expected;
    };
    for (const Case& test : {Case{1.0f, {100, 100, 50, 255}}, Case{0.0f, {128, 255, 255, 255}}}) {
        const Pixel pixel = centre(k_unlit, [&] {
            uniform("u_base_color", {0.5f, 1, 1, 1});
            std::vector<float> used(12, 0.0f);
            used[0] = test.used;
            uniform("u_tex_used", used);
            bind("s_texColor", texture);
        });
        expect_near(pixel, test.expected, 1, "texture used " + std::to_string(test.used));
    }
}

TEST_F(MeshShadingTest, LitColourFollowsTheLightAlongTheNormalOnly) {
    auto lit = [&](std::vector<float> intensities, std::array<float, 3> towards) {
        return centre(k_pbr, [&] { lights(intensities, int(intensities.size()), towards); });
    };
    const Pixel dark = lit({}, {0, 0, 1});
    expect_near(dark, {0, 0, 0, 255}, 0, "no light");
    const Pixel half = lit({0.5f}, {0, 0, 1});
    const Pixel quarter = lit({0.25f}, {0, 0, 1});
    for (int c = 0; c < 3; ++c) {
        ASSERT_GT(quarter[c], 0) << c;
        EXPECT_NEAR(double(half[c]) / quarter[c], std::pow(2.0, 0.4545454), 0.02 * 1.370) << c;
    }
    expect_near(lit({0.5f}, {0, 0, -1}), dark, 0, "light from behind");
}

TEST_F(MeshShadingTest, FlatNormalMapAndClearedShadowMapChangeNothing) {
    const gfx::TextureHandle flat = solid_texture(128, 128, 255, 255);
    const gfx::TextureHandle map = shadow_map();
    auto setup = [&] {
        // Before the textures: a touch takes the draw state set so far with it.
        gfx::touch(k_shadow_view);
        lights({0.5f}, 1);
        std::vector<float> used(12, 0.0f);
        used[1] = 1.0f;
        uniform("u_tex_used", used);
        bind("s_texNormal", flat);
        bind("s_shadowMap", map);
    };
    const Pixel plain = centre(k_pbr, setup);
    ASSERT_GT(plain[0], 50);
    expect_near(centre(with(k_pbr, "NYXA_NORMAL_MAPPING", "NYXA_ENABLED"), setup), plain, 2, "normal map");
    expect_near(centre(with(k_pbr, "NYXA_SHADOW_MAPPING", "NYXA_ENABLED"), setup), plain, 2, "shadow map");
}

// The shadow map as the shadow pass draws it: a caster nearer the light over the left half.
TEST_F(MeshShadingTest, CasterBetweenLightAndReceiverDarkensOnlyWhatItCovers) {
    const gfx::TextureHandle map = shadow_map();
    for (int sample_type : {0, 1, 2}) {
        MeshDraw caster;
        caster.program = "shadow_simple";
        caster.choices = {{"NYXA_SHADOW_MAPPING", "NYXA_ENABLED"}};
        caster.square = Square{-1.0f, -1.0f, 0.0f, 1.0f, 0.5f};
        caster.view = k_shadow_view;
        MeshDraw receiver;
        receiver.choices = with(k_pbr, "NYXA_SHADOW_MAPPING", "NYXA_ENABLED");
        receiver.square = Square{-1.0f, -1.0f, 1.0f, 1.0f, 0.0f};
        receiver.textures = {{"s_shadowMap", map}};
        MeshDraw receiver_cast = receiver;
        receiver_cast.program = "shadow_simple";
        receiver_cast.choices = caster.choices;
        receiver_cast.view = k_shadow_view;
        const std::vector<uint8_t> pixels = draw_and_read({caster, receiver_cast, receiver}, [&] {
            default_uniforms();
            uniform("u_shadow_uniform", {-0.005f, float(k_size), float(sample_type), 1});
            lights({0.5f}, 1);
        });
        SCOPED_TRACE(sample_type);
        const Pixel shaded = pixel_at(pixels, 8, 32);
        const Pixel lit = pixel_at(pixels, 56, 32);
        EXPECT_GT(lit[0], 50);
        EXPECT_EQ(shaded[0], 0) << "the only light is the shadowed one";
        EXPECT_EQ(shaded[3], 255);
    }
}

// A mesh that receives no shadow still draws with the shadow define while shadows are on, but
// gets no map: it is lit as without the define, not as if wholly in shadow.
TEST_F(MeshShadingTest, ShadowVariantWithoutAMapIsLitInFull) {
    auto setup = [&] { lights({0.5f}, 1); };
    expect_near(centre(with(k_pbr, "NYXA_SHADOW_MAPPING", "NYXA_ENABLED"), setup), centre(k_pbr, setup), 0, "no map");
}

// The light arrays hold 6 directional lights: a count claiming more draws those 6.
TEST_F(MeshShadingTest, DirectionalCountAboveTheArrayDrawsAsTheLightsItHolds) {
    const std::vector<float> eight(8, 0.05f);
    // Every other light array full of bright lights that their counts leave out, so that a read
    // past the directional array finds light wherever it lands.
    auto others = [&] {
        for (const char* name : {"u_lightAmbient", "u_lightPoint", "u_lightSpot", "u_lightHemiSphere", "u_spHarmonics"}) {
            std::vector<float> bright;
            for (int i = 0; i < 15; ++i) bright.insert(bright.end(), {0, 0, 1, 1});
            uniform(name, bright);
        }
    };
    const Pixel six = centre(k_pbr, [&] {
        others();
        lights(std::vector<float>(eight.begin(), eight.begin() + 6), 6);
    });
    const Pixel claimed = centre(k_pbr, [&] {
        others();
        lights(eight, 8);
    });
    const Pixel five = centre(k_pbr, [&] { lights(std::vector<float>(eight.begin(), eight.begin() + 5), 5); });
    ASSERT_GT(six[0], five[0]);
    expect_near(claimed, six, 0, "eight claimed");
}

TEST_F(MeshShadingTest, FadeScalesAlphaAndRimLightBrightensTheEdgeOnly) {
    const Pixel faded = centre(k_unlit, [&] { uniform("u_global_material", {1, 0.5f, 0, 0}); });
    expect_near(faded, {255, 255, 255, 128}, 1, "fade");
    // Facing the camera the square has no rim; seen from the side it has.
    const Pixel facing = centre(k_pbr, [&] {
        lights({0.25f}, 1);
        uniform("u_rimlight_color", {0, 0, 1, 1});
    });
    const Pixel unrimmed = centre(k_pbr, [&] { lights({0.25f}, 1); });
    expect_near(facing, unrimmed, 1, "facing");
    const Pixel grazing = centre(k_pbr, [&] {
        lights({0.25f}, 1);
        uniform("u_cameraPosition", {5, 0, 0.5f, 1});
        uniform("u_rimlight_color", {0, 0, 1, 1});
    });
    // The rim is blue; the light is white.
    EXPECT_GT(int(grazing[2]), int(grazing[0]) + 100);
}

}  // namespace
}  // namespace ae::test::mesh_programs
