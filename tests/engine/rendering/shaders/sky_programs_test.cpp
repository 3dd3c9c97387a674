// The sky cube and the segmentation programs, which show the camera picture where the person
// mask is high and the sky (or the plane's or video's texture) where it is low.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <map>

#include "effect_program_fixture.h"

namespace ae::test::effect_programs {
namespace {

using SkyProgramsTest = EffectProgramTest;

using Rgba = std::array<uint8_t, 4>;

// A cube of side 2 around the origin, as 12 triangles.
std::vector<FullVertex> sky_cube() {
    // Corner index bits pick the signs: bit 0 gives x, bit 1 gives y, bit 2 gives z, so corner 7
    // is (1, 1, 1). The faces run through x = +1, x = −1, y = +1, y = −1, z = +1 and z = −1.
    static const int k_faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    std::vector<FullVertex> triangles;
    for (const auto& face : k_faces) {
        // Each face of four corners becomes two triangles sharing its first corner, making 36
        // vertices in all.
        for (int corner : {face[0], face[1], face[2], face[0], face[2], face[3]}) {
            // The vertex is value-initialised, so every attribute but the position stays zero.
            FullVertex vertex{};
            vertex.position[0] = corner & 1 ? 1.0f : -1.0f;
            vertex.position[1] = corner & 2 ? 1.0f : -1.0f;
            vertex.position[2] = corner & 4 ? 1.0f : -1.0f;
            triangles.push_back(vertex);
        }
    }
    return triangles;
}

TEST_F(SkyProgramsTest, SkyboxShowsTheFaceAlongTheViewDirection) {
    const std::array<Rgba, 6> faces = {{{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255},
                                         {200, 200, 0, 255}, {0, 200, 200, 255}, {200, 0, 200, 255}}};
    const gfx::TextureHandle sky = cube(faces);
    const gfx::VertexBufferHandle box = vertices(sky_cube());
    // At 90 degrees and aspect 1, the face straight ahead exactly fills the view from the origin.
    // The faces lie between 1 and √3 away, inside the near 0.1 and far 10 planes.
    const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 10.0f);
    struct Case {
        const char* looking;
        glm::vec3 forward;
        int face;
    };
    // The face indices, 5 for −z, 0 for +x and 4 for +z, index the faces array in +x, −x, +y, −y,
    // +z, −z order.
    const Case cases[] = {{"down -z", {0, 0, -1}, 5}, {"along +x", {1, 0, 0}, 0}, {"along +z", {0, 0, 1}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.looking);
        const glm::mat4 view = glm::lookAt(glm::vec3(0), c.forward, glm::vec3(0, 1, 0));
        gfx::set_view_transform(k_main_view, glm::value_ptr(view), glm::value_ptr(projection));
        draw(program("skybox"), [&] { bind("s_cubeskybox", sky); }, k_write_colour, box);
        const Rgba& expected = faces[size_t(c.face)];
        // Tolerance 0: the centre pixel must show the face's colour exactly.
        EXPECT_TRUE(rgb_near(pixel_at(drawn(), 32, 32), {expected[0], expected[1], expected[2]}, 0));
    }
}

// Left half of the mask high (the person), right half low.
std::vector<uint8_t> half_mask() {
    std::vector<uint8_t> mask;
    // The mask is 8 texels across a 64-pixel target, so each texel covers 8 pixels. Columns 0 to 3
    // are high.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) mask.push_back(x < 4 ? 255 : 0);
    }
    return mask;
}

TEST_F(SkyProgramsTest, SegmentationShowsTheCameraWhereTheMaskIsHighAndTheBackdropWhereLow) {
    enum class Backdrop { Sky, Texture, External };
    struct Case {
        const char* program;
        const char* group;  // a group told apart by the case, with its choice
        const char* choice;
        Backdrop backdrop;
        std::array<int, 3> backdrop_seen;
    };
    const std::array<int, 3> sky_blue = {0, 0, 200};
    const std::array<int, 3> red = {200, 0, 0};
    const Case cases[] = {
        {"seg_portrait", nullptr, nullptr, Backdrop::Sky, sky_blue},
        {"seg_skybox", "NYXA_SEGMENT_FILTER", "NYXA_DISABLED", Backdrop::Sky, sky_blue},
        // The filter map (255, 255, 128) tints the sky.
        {"seg_skybox", "NYXA_SEGMENT_FILTER", "NYXA_ENABLED", Backdrop::Sky, {0, 0, 100}},
        {"seg_plane", nullptr, nullptr, Backdrop::Texture, red},
        {"seg_video", "NYXA_OES_TEXTURE", "NYXA_DISABLED", Backdrop::Texture, red},
        {"seg_video", "NYXA_OES_TEXTURE", "NYXA_ENABLED", Backdrop::External, red},
    };
    // Every face is the same blue, so the backdrop colour does not depend on the view direction.
    const gfx::TextureHandle sky = cube({{{0, 0, 200, 255}, {0, 0, 200, 255}, {0, 0, 200, 255}, {0, 0, 200, 255},
                                          {0, 0, 200, 255}, {0, 0, 200, 255}}});
    const gfx::TextureHandle camera = solid_texture(0, 200, 0, 255);
    // The filter's blue 128 tints the sky's 200 to about 200 x 128 / 255 ≈ 100, the enabled case's
    // expected blue.
    const gfx::TextureHandle filter = solid_texture(255, 255, 128, 255);
    const gfx::TextureHandle plane = solid_texture(200, 0, 0, 255);
    const gfx::TextureHandle video = external(2, 2, rgba_fill(4, {200, 0, 0, 255}));
    const gfx::TextureHandle mask = texture(8, 8, half_mask(), gfx::TextureFormat::R8);
    const std::array<int, 3> camera_seen = {0, 200, 0};
    for (const Case& c : cases) {
        // Turned half a turn, the mask's person moves to the right.
        for (float turn : {0.0f, 180.0f}) {
            SCOPED_TRACE(std::string(c.program) + " " + (c.choice ? c.choice : "") + " turned " + std::to_string(turn));
            std::map<std::string, std::string> choices;
            // Programs without a group get an empty choice map.
            if (c.group) choices[c.group] = c.choice;
            draw(program(c.program, choices), [&] {
                bind("s_segmentMask", mask);
                bind("s_cameraBackground", camera);
                if (c.backdrop == Backdrop::Sky) bind("s_cubeskybox", sky);
                // The filter map is bound for seg_skybox under both of its choices, not only when
                // the filter is enabled.
                if (c.backdrop == Backdrop::Sky && std::string(c.program) == "seg_skybox") bind("s_filterMap", filter);
                if (c.backdrop != Backdrop::Sky) bind("s_texColor", c.backdrop == Backdrop::External ? video : plane);
                uniform("u_cameraSize", {k_size, k_size, 0, 0});
                uniform("u_maskRotate", {turn, 0, 0, 0});
            });
            const std::vector<uint8_t> pixels = drawn();
            // Pixels 5 and 58 lie in mask columns 0 and 7, far from the edge, so the mask's
            // smoothing does not touch them.
            const bool turned = turn > 90.0f;
            EXPECT_TRUE(rgb_near(pixel_at(pixels, 5, 32), turned ? c.backdrop_seen : camera_seen));
            EXPECT_TRUE(rgb_near(pixel_at(pixels, 58, 32), turned ? camera_seen : c.backdrop_seen));
        }
    }
}

TEST_F(SkyProgramsTest, SegmentationSmoothsTheMaskEdgeOverThreeByThreeTexels) {
    const gfx::TextureHandle sky = cube({{{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255},
                                          {0, 0, 0, 255}, {0, 0, 0, 255}}});
    const gfx::TextureHandle camera = solid_texture(255, 255, 255, 255);
    const gfx::TextureHandle mask = texture(8, 8, half_mask(), gfx::TextureFormat::R8);
    // A white camera over a black sky makes each channel read the smoothed mask fraction directly.
    draw(program("seg_portrait"), [&] {
        bind("s_segmentMask", mask);
        bind("s_cameraBackground", camera);
        bind("s_cubeskybox", sky);
        uniform("u_cameraSize", {k_size, k_size, 0, 0});
        uniform("u_maskRotate", {0, 0, 0, 0});
    });
    const std::vector<uint8_t> pixels = drawn();
    // Mask texels 3 (high) and 4 (low) meet at x = 32: the centre of texel 3 sees two high
    // columns of three, the centre of texel 4 one.
    EXPECT_NEAR(pixel_at(pixels, 28, 32)[0], 170, 1);
    EXPECT_NEAR(pixel_at(pixels, 36, 32)[0], 85, 1);
    // Pixels 20 and 44 sit in texels 2 and 5, whose three-texel neighbourhoods are all high and
    // all low respectively.
    EXPECT_EQ(pixel_at(pixels, 20, 32)[0], 255);
    EXPECT_EQ(pixel_at(pixels, 44, 32)[0], 0);
}

}  // namespace
}  // namespace ae::test::effect_programs
