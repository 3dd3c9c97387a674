// The water programs: the river's refraction of the live picture, and the baked water's frames
// and depth-aware refraction.
#include <cstring>
#include <map>

#include "effect_program_fixture.h"

namespace ae::test::effect_programs {
namespace {

class WaterProgramsTest : public EffectProgramTest {
protected:
    void SetUp() override {
        EffectProgramTest::SetUp();
        black_sky = cube({{{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}});
        white_normals = solid_texture(255, 255, 255, 255);
    }
    // A black sky and the camera above the view. Render thread.
    void surroundings() {
        bind("s_cubeskybox", black_sky);
        uniform("u_cameraPosition", {0.5f, 0.5f, 5, 1});
    }
    // The baked water's frames with normals all (1, 1, 1), and its configuration. Render thread.
    void baked(gfx::TextureHandle frames, const std::vector<float>& config) {
        bind("s_vertexPos", frames);
        bind("s_vertexNormal", white_normals);
        uniform("u_vertex_anim_config", config);
        surroundings();
    }
    // The baked water: one column per corner of the screen triangle, one row per frame, each
    // frame's corners moved by its offset (x, y, z).
    gfx::TextureHandle baked_frames(const std::vector<std::array<float, 3>>& offsets) {
        std::vector<float> texels;
        for (const auto& offset : offsets) {
            for (const FullVertex& corner : screen_triangle()) {
                texels.insert(texels.end(), {corner.position[0] + offset[0], corner.position[1] + offset[1],
                                             corner.position[2] + offset[2], 1});
            }
        }
        std::vector<uint8_t> bytes(texels.size() * sizeof(float));
        std::memcpy(bytes.data(), texels.data(), bytes.size());
        return texture(3, int(offsets.size()), bytes, gfx::TextureFormat::RGBA32F);
    }
    // The screen triangle addressing the baked columns, on row v.
    gfx::VertexBufferHandle baked_triangle(float v) {
        std::vector<FullVertex> triangle = screen_triangle();
        for (size_t i = 0; i < triangle.size(); ++i) {
            triangle[i].texcoord[0] = (float(i) + 0.5f) / 3.0f;
            triangle[i].texcoord[1] = v;
        }
        return vertices(triangle);
    }

    gfx::TextureHandle black_sky;
    gfx::TextureHandle white_normals;
};

TEST_F(WaterProgramsTest, RiverRefractionShowsTheLivePictureTintedByTheRiverColour) {
    const gfx::TextureHandle live = solid_texture(0, 255, 0, 255);
    const gfx::TextureHandle flat_normals = solid_texture(128, 128, 255, 255);
    const gfx::TextureHandle still_flow = solid_texture(128, 128, 0, 255);
    struct Case {
        const char* refract;
        bool green_only;
    };
    for (const Case& c : {Case{"NYXA_DISABLED", false}, Case{"NYXA_ENABLED", true}}) {
        SCOPED_TRACE(c.refract);
        draw(program("flow_water", {{"NYXA_REFRACT", c.refract}}), [&] {
            bind("s_texNormal", flat_normals);
            bind("s_flowMap", still_flow);
            bind("s_realTimeColorTexture", live);
            uniform("u_river_color", {1, 1, 1, 1});
            uniform("u_river_period", {0, 2, 0.2f, 1});
            surroundings();
        });
        const Pixel centre = pixel_at(drawn(), 32, 32);
        EXPECT_GT(centre[1], 200);
        if (c.green_only) {
            EXPECT_LT(centre[0], 10);
        } else {
            EXPECT_GT(centre[0], 200);
        }
    }
}

TEST_F(WaterProgramsTest, BakedWaterTakesItsCornersFromTheFrameRowProgressSelects) {
    // Row 0 covers the view; row 1 lies off to the right.
    const gfx::TextureHandle frames = baked_frames({{0, 0, 0}, {3, 0, 0}});
    struct Case {
        float progress;
        float rate;
        bool covered;
    };
    // The triangle's row v 0.25 moves on by progress x rate: half a turn reaches row 1.
    for (const Case& c : {Case{0, 1, true}, Case{0.5f, 1, false}, Case{0.25f, 2, false}, Case{0.5f, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.progress) + " x " + std::to_string(c.rate));
        draw(
            program("vertex_anim_water"),
            [&] { baked(frames, {1, c.rate, c.progress, 0}); },
            k_write_colour, baked_triangle(0.25f));
        EXPECT_EQ(!rgb_near(pixel_at(drawn(), 32, 32), {255, 0, 255}, 0), c.covered);
    }
}

// The live depth picture is a D32 target made for comparison; the refraction reads it as depth.
TEST_F(WaterProgramsTest, BakedWaterRefractsOnlyWhatLiesBehindIt) {
    // The water at z = -50 lies at depth 0.5 under the full-screen projection.
    const gfx::TextureHandle frames = baked_frames({{0, 0, -50}});
    // Red left of column 32, green from it on; the normals shift reads about a pixel right.
    std::vector<uint8_t> halves;
    for (int y = 0; y < k_size; ++y) {
        for (int x = 0; x < k_size; ++x) halves.insert(halves.end(), {uint8_t(x < 32 ? 255 : 0), uint8_t(x < 32 ? 0 : 255), 0, 255});
    }
    const gfx::TextureHandle live = texture(k_size, k_size, halves);
    struct Case {
        float live_depth;
        bool shifted;
    };
    for (const Case& c : {Case{0.25f, false}, Case{0.75f, true}}) {
        SCOPED_TRACE(c.live_depth);
        const std::vector<float> depths(size_t(k_size) * k_size, c.live_depth);
        std::vector<uint8_t> depth_bytes(depths.size() * sizeof(float));
        std::memcpy(depth_bytes.data(), depths.data(), depth_bytes.size());
        const gfx::TextureHandle live_depth = texture(k_size, k_size, depth_bytes, gfx::TextureFormat::D32, 0x2114A);
        draw(
            program("vertex_anim_water", {{"NYXA_REFRACT", "NYXA_ENABLED"}}),
            [&] {
                baked(frames, {1, 1, 0, 0});
                bind("s_realTimeColorTexture", live);
                bind("s_realTimeDepthTexture", live_depth);
            },
            k_write_colour, baked_triangle(0.5f));
        const Pixel edge = pixel_at(drawn(), 31, 32);
        EXPECT_EQ(edge[1] > edge[0], c.shifted) << int(edge[0]) << ", " << int(edge[1]);
    }
}

}  // namespace
}  // namespace ae::test::effect_programs
