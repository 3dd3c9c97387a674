// A HUD element drawn for real by the scene's screen camera: sized from its texture's aspect and
// the screen's height, its top-left corner at the given point.
#include <gtest/gtest.h>

#include <vector>

#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/system/world/hud_component.h"
#include "world_scene_fixture.h"

namespace ae::test {
namespace {

using HudDrawnTest = WorldSceneTest;

TEST_F(HudDrawnTest, ALeftTopElementCoversItsCornerOfTheScreen) {
    Entity* entity = screen_quad("badge");
    on_gl([&] {
        // A 200 × 100 texture of opaque red: red and alpha are 255 and green and blue stay 0.
        std::vector<uint8_t> pixels(200 * 100 * 4, 0);
        for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 3] = 255;
        auto* mesh = static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER));
        mesh->material->set_texture(
            resources->create_texture_from_pixels({"badge"}, {}, pixels.data(), 200, 100, 10), "s_texColor");
    });
    auto* hud = static_cast<HudComponent*>(entity->add_component(COMPONENT_HUD));
    hud->set_screen_size(k_width, k_height);
    hud->left_top_anchor = true;
    hud->screen_ratio = true;
    hud->set_keep_aspect(true);
    // A width of 0 with keep-aspect on lets the height, a quarter of the screen's, set the size.
    hud->set_scale_screen_ratio(0.0f, 0.25f);
    hud->set_screen_position(0.0f, 0.0f);

    const std::vector<uint8_t> corner = run_frame();
    // The height is 180 pixels, and the 2:1 texture aspect makes the width 360.
    EXPECT_EQ(hud->pixel_width, 360);
    EXPECT_EQ(hud->pixel_height, 180);
    const std::array<int, 4> red{255, 0, 0, 255};
    // In the read-back image the element covers 180 × 90 pixels from the top-left corner, so these
    // four corners are red.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{179, 0}, std::pair{0, 89}, std::pair{179, 89}}) {
        EXPECT_EQ(at(corner, x, y), red) << x << ", " << y;
    }
    // The first column and row past that area are not red.
    for (const auto& [x, y] : {std::pair{180, 0}, std::pair{0, 90}, std::pair{180, 90}}) {
        EXPECT_NE(at(corner, x, y), red) << x << ", " << y;
    }

    // The position is a fraction of the screen and places the element's top-left corner at the
    // centre, (320,180).
    hud->set_screen_position(0.5f, 0.5f);
    const std::vector<uint8_t> centre = run_frame();
    EXPECT_EQ(at(centre, 320, 180), red);
    // The element spans 180 × 90 pixels from there, so (499,269) is its last red pixel.
    EXPECT_EQ(at(centre, 499, 269), red);
    EXPECT_NE(at(centre, 319, 180), red);
    EXPECT_NE(at(centre, 320, 179), red);
    EXPECT_NE(at(centre, 500, 269), red);
    // After the move, the old top-left corner is no longer drawn red.
    EXPECT_NE(at(corner, 0, 0), at(centre, 0, 0));
}

}  // namespace
}  // namespace ae::test
