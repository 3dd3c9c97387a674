// The particle program: quads placed unrotated, turned toward the camera, stretched along their
// velocity or spun, and GL points sized by their vertex.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "effect_program_fixture.h"

namespace ae::test::effect_programs {
namespace {

// The non-magenta pixels of a read-back: their bounds and count.
struct Covered {
    int min_x = k_size, min_y = k_size, max_x = -1, max_y = -1, count = 0;
    int width() const { return max_x - min_x + 1; }
    int height() const { return max_y - min_y + 1; }
};

Covered covered(const std::vector<uint8_t>& pixels) {
    Covered area;
    for (int y = 0; y < k_size; ++y) {
        for (int x = 0; x < k_size; ++x) {
            const Pixel p = pixel_at(pixels, x, y);
            if (p[0] == 255 && p[1] == 0 && p[2] == 255) continue;
            area.min_x = std::min(area.min_x, x);
            area.max_x = std::max(area.max_x, x);
            area.min_y = std::min(area.min_y, y);
            area.max_y = std::max(area.max_y, y);
            ++area.count;
        }
    }
    return area;
}

// One particle's quad as the particle system writes it: corners (-hx, -hy), (hx, -hy), (-hx, hy),
// (hx, hy) with the atlas frame's corners, spin in the tangent's w, velocity and spin alignment in
// the bitangent.
std::vector<FullVertex> particle_quad(glm::vec3 position, float hx, float hy, float spin = 0, float align = 0,
                                      glm::vec3 velocity = glm::vec3(0)) {
    const float corners[4][4] = {{-hx, -hy, 0, 1}, {hx, -hy, 1, 1}, {-hx, hy, 0, 0}, {hx, hy, 1, 0}};
    std::vector<FullVertex> quad;
    for (const auto& corner : corners) {
        quad.push_back({{position.x, position.y, position.z},
                        {corner[2], corner[3]},
                        {},
                        {corner[0], corner[1], 0, spin},
                        {1, 1, 1, 1},
                        {velocity.x, velocity.y, velocity.z, align}});
    }
    return quad;
}

class ParticleProgramTest : public EffectProgramTest {
protected:
    void SetUp() override {
        EffectProgramTest::SetUp();
        const uint16_t indices[] = {0, 1, 2, 1, 3, 2};
        quad_indices = gfx::create_index_buffer(gfx::copy(indices, sizeof(indices)));
        // Atlas texel (0, 0), the frame's (umin, vmin) corner, marked red.
        atlas = texture(2, 2, {255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
    }
    // Draws one quad (or the points) with the camera at `camera` looking at the origin.
    std::vector<uint8_t> draw_particles(const std::vector<FullVertex>& particle, glm::vec4 type, glm::vec3 camera,
                                        const glm::mat4& model = glm::mat4(1), uint64_t primitive = 0) {
        const glm::mat4 view = glm::lookAt(camera, glm::vec3(0), glm::vec3(0, 1, 0));
        const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
        gfx::set_view_transform(k_main_view, glm::value_ptr(view), glm::value_ptr(projection));
        const glm::vec3 in_model = glm::vec3(glm::inverse(model) * glm::vec4(camera, 1));
        draw(
            program("particle"),
            [&] {
                bind("s_texColor", atlas);
                uniform("u_billboardImuType", {type.x, type.y, type.z, type.w});
                uniform("u_cameraUp", {0, 1, 0, 0});
                uniform("u_modelCameraPosition", {in_model.x, in_model.y, in_model.z, 1});
                gfx::set_transform(glm::value_ptr(model));
                if (!primitive) gfx::set_index_buffer(quad_indices);
            },
            k_write_colour | primitive, vertices(particle));
        return drawn();
    }

    gfx::IndexBufferHandle quad_indices;
    gfx::TextureHandle atlas;
};

TEST_F(ParticleProgramTest, WithoutBillboardCornersLieAtModelViewProjectionOfPositionPlusCorner) {
    // The camera looks straight down -z from z = 1/tan(30 deg), so z = 0 spans the view: x and y
    // from -1 to 1 map onto the 64 pixels.
    const float distance = 1.0f / std::tan(glm::radians(30.0f));
    const glm::mat4 model = glm::translate(glm::mat4(1), glm::vec3(-0.5f, 0.25f, 0));
    const Covered area = covered(draw_particles(particle_quad({0.25f, -0.25f, 0}, 0.25f, 0.25f), {0, 1, 0, 0},
                                                {0, 0, distance}, model));
    // Corners at (-0.5, -0.25) and (0, 0.25): pixels 16 to 31 across, 24 to 39 up.
    EXPECT_EQ(area.min_x, 16);
    EXPECT_EQ(area.max_x, 31);
    EXPECT_EQ(area.min_y, 24);
    EXPECT_EQ(area.max_y, 39);
    EXPECT_EQ(area.count, 16 * 16);
}

TEST_F(ParticleProgramTest, BillboardFacesAnOffAxisCameraAsASquare) {
    const glm::vec3 camera(3, 2, 4);
    const Covered facing = covered(draw_particles(particle_quad(glm::vec3(0), 1, 1), {1, 1, 0, 0}, camera));
    EXPECT_NEAR(facing.width(), facing.height(), 1);
    EXPECT_NEAR((facing.min_x + facing.max_x) / 2.0, 31.5, 1);
    EXPECT_NEAR((facing.min_y + facing.max_y) / 2.0, 31.5, 1);
    EXPECT_GE(facing.count, facing.width() * facing.height() * 95 / 100) << "not an upright square";
    // Without billboarding the same quad lies in the x-y plane, seen slanted.
    const Covered flat = covered(draw_particles(particle_quad(glm::vec3(0), 1, 1), {0, 1, 0, 0}, camera));
    EXPECT_TRUE(std::abs(flat.width() - flat.height()) > 2 || flat.count < flat.width() * flat.height() * 9 / 10);
}

TEST_F(ParticleProgramTest, HorizontalAndVerticalBillboardsLieFlatAndStandUpright) {
    // Seen from 60 degrees above the horizon (y up, IMU type 1), far enough for little
    // perspective: a quad standing upright shows cos 60 of the facing quad's height on the
    // screen, one lying flat sin 60 of it.
    const glm::vec3 camera(0, 16 * std::sin(glm::radians(60.0f)), 16 * std::cos(glm::radians(60.0f)));
    auto drawn_as = [&](float type) {
        return covered(draw_particles(particle_quad(glm::vec3(0), 3, 3), {type, 1, 0, 0}, camera));
    };
    const Covered facing = drawn_as(1);
    EXPECT_NEAR(facing.width(), facing.height(), 1);
    struct Case {
        const char* kind;
        float type;
        double of_facing_height;
    };
    const Case cases[] = {{"horizontal", 2, 0.87}, {"vertical", 3, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Covered area = drawn_as(c.type);
        EXPECT_NEAR(double(area.height()) / facing.height(), c.of_facing_height, 0.08);
        EXPECT_NEAR((area.min_x + area.max_x) / 2.0, 31.5, 1);
    }
}

TEST_F(ParticleProgramTest, SpeedAlignmentTurnsTheQuadsHeightAlongTheVelocity) {
    // A tall quad (height 4 x width) moving along x, aligned to its speed, lies wide.
    const Covered moving = covered(
        draw_particles(particle_quad(glm::vec3(0), 0.25f, 1, 0, 1, {2, 0, 0}), {1, 1, 0, 0}, {0, 0, 3}));
    EXPECT_GT(moving.width(), 3 * moving.height());
    const Covered still = covered(draw_particles(particle_quad(glm::vec3(0), 0.25f, 1), {1, 1, 0, 0}, {0, 0, 3}));
    EXPECT_GT(still.height(), 3 * still.width());
}

TEST_F(ParticleProgramTest, SpinOfNinetyDegreesTurnsTheMarkedAtlasCornerAQuarter) {
    struct Case {
        float spin;
        std::array<int, 2> red;    // a pixel inside the marked quarter
        std::array<int, 2> white;  // one inside the quarter it left or has not reached
    };
    // Seen from +z: spin 0 keeps the marked corner top left, spin 90 brings it top right.
    const Case cases[] = {{0, {26, 38}, {38, 38}}, {90, {38, 38}, {26, 38}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spin);
        const std::vector<uint8_t> pixels =
            draw_particles(particle_quad(glm::vec3(0), 1, 1, c.spin), {1, 1, 0, 0}, {0, 0, 3});
        EXPECT_TRUE(rgb_near(pixel_at(pixels, c.red[0], c.red[1]), {255, 0, 0}, 0));
        EXPECT_TRUE(rgb_near(pixel_at(pixels, c.white[0], c.white[1]), {255, 255, 255}, 0));
        EXPECT_TRUE(rgb_near(pixel_at(pixels, 26, 26), {255, 255, 255}, 0));
    }
}

TEST_F(ParticleProgramTest, PointsOfSizeNineCoverNineByNinePixelsWithTheSpriteCoordinate) {
    // One point vertex at the centre of pixel (32, 32), its size in the tangent's w.
    const float distance = 1.0f / std::tan(glm::radians(30.0f));
    const float centre = 1.0f / k_size;
    const std::vector<FullVertex> point = {{{centre, centre, 0}, {1, 1}, {}, {0, 0, 0, 9}, {1, 1, 1, 1}, {}}};
    const std::vector<uint8_t> pixels =
        draw_particles(point, {0, 1, 1, 0}, {0, 0, distance}, glm::mat4(1), gfx::STATE_PT_POINTS);
    const Covered area = covered(pixels);
    EXPECT_EQ(area.width(), 9);
    EXPECT_EQ(area.height(), 9);
    EXPECT_EQ(area.count, 81);
    EXPECT_EQ(area.min_x, 28);
    EXPECT_EQ(area.min_y, 28);
    // The sprite coordinate starts at the point's top left: the marked atlas texel shows there.
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 29, 35), {255, 0, 0}, 0));
    EXPECT_TRUE(rgb_near(pixel_at(pixels, 35, 29), {255, 255, 255}, 0));
}

}  // namespace
}  // namespace ae::test::effect_programs
