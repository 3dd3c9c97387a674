// "button" nodes: the button the scene's input controller receives, its looks, and its hit
// rectangle from the HUD settings, fitted to the texture's aspect when the node asks.
#include "engine/loader/texture_fit.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/input/button.h"
#include "engine/loader/scene_load_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/mesh_render_component.h"
#include "support/rect_checks.h"

namespace ae::test {
namespace {

// An entity whose mesh shows a texture of that size first; no texture at all for 0 x 0.
std::unique_ptr<Entity> textured(uint32_t width, uint32_t height) {
    auto entity = std::make_unique<Entity>("b");
    // add_component returns the component by its base pointer, so it is cast to reach the
    // material.
    auto* mesh = static_cast<MeshRenderComponent*>(entity->add_component(COMPONENT_MESH_RENDER));
    EXPECT_NE(mesh, nullptr);
    // Returning the bare entity lets the cases go on after the failed expectation is recorded,
    // rather than dereferencing null.
    if (!mesh) return entity;
    mesh->material = std::make_shared<NyxaMaterial>();
    // Only 0 x 0 means no texture, so a 200 x 0 texture is still set and the zero-height case
    // differs from the no-texture case.
    if (width || height) {
        mesh->material->set_texture(std::make_shared<GpuTexture>(width, height, 0, gfx::TextureHandle{}), "s_texColor");
    }
    return entity;
}

// Each case gives one ratio as zero and expects it derived from the texture's aspect. For example,
// a 200 x 100 texture with height 0.2 gives width 0.2 x 200 / 100 = 0.4 and sets the flag. Width
// 0.3 gives height 0.3 x 100 / 200 = 0.15 and clears the flag. When both ratios are given, when
// the height is 0, or when there is no texture, the values come back as given.
TEST_F(SceneLoadTest, AspectFittingDerivesTheZeroRatioFromTheTexture) {
    const struct {
        const char* name;
        uint32_t texture_width;
        uint32_t texture_height;
        glm::vec2 given;
        glm::vec2 fitted;
        // 1 expects fit_to_texture_aspect to set the flag to true, 0 to set it to false, and -1 to
        // leave it as it was passed in.
        int flag;  // -1: untouched
    } cases[] = {
        {"width from height", 200, 100, {0.0f, 0.2f}, {0.4f, 0.2f}, 1},
        {"height from width", 200, 100, {0.3f, 0.0f}, {0.3f, 0.15f}, 0},
        {"both given are kept", 200, 100, {0.3f, 0.2f}, {0.3f, 0.2f}, -1},
        {"a texture without height", 200, 0, {0.0f, 0.2f}, {0.0f, 0.2f}, -1},
        {"no texture", 0, 0, {0.0f, 0.2f}, {0.0f, 0.2f}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Entity> entity = textured(c.texture_width, c.texture_height);
        // Running every case from both starting values tells "left untouched" apart from "set to
        // the same value".
        for (const bool start : {false, true}) {
            bool flag = start;
            const glm::vec2 fitted = fit_to_texture_aspect(entity.get(), flag, c.given.x, c.given.y);
            EXPECT_FLOAT_EQ(fitted.x, c.fitted.x);
            EXPECT_FLOAT_EQ(fitted.y, c.fitted.y);
            EXPECT_EQ(flag, c.flag == -1 ? start : c.flag == 1);
        }
    }
    bool flag = false;
    // A null entity gives the ratios back unchanged.
    EXPECT_EQ(fit_to_texture_aspect(nullptr, flag, 0.0f, 0.5f), glm::vec2(0.0f, 0.5f));
}

// The expected rectangles fit a 360 x 640 screen. Margins 0.25 and 0.5 give x 90 and y 320, and
// ratios 0.5 and 0.1 give 180 x 64. A display-only node ignores its margins and sits at 0, 0 sized
// 0.5 x 360 by 0.25 x 640. Keeping the aspect without a texture keeps 108 x 128. An empty texture
// name adds no look.
TEST_F(SceneLoadTest, ButtonNodesGiveTheSceneButtons) {
    const struct {
        const char* name;
        const char* node;
        Rect region;
        std::map<int, std::string> looks;
    } cases[] = {
        {"element", R"("hudElement": {"marginLeft": 0.25, "marginTop": 0.5, "ratio": {"widthRatio": 0.5, "heightRatio": 0.1}},
                       "material": {"common": {"textureList": [{"textureName": "n.png", "activeTextureName": "a.png", "hoverTextureName": "h.png"}]}})",
         {90, 320, 180, 64}, {{BUTTON_NORMAL, "n.png"}, {BUTTON_ACTIVE, "a.png"}, {BUTTON_HOVER, "h.png"}}},
        {"display only sits at the corner",
         R"("hudDisplay": {"marginLeft": 0.5, "marginTop": 0.5, "screenRatio": {"screenWidthRatio": 0.5, "screenHeightRatio": 0.25}},
            "material": {"common": {"textureList": [{"textureName": "n.png", "activeTextureName": ""}]}})",
         {0, 0, 180, 160}, {{BUTTON_NORMAL, "n.png"}}},
        {"kept aspect with both ratios", R"("hudElement": {"ratio": {"widthRatio": 0.3, "heightRatio": 0.2, "keepAspectRatio": true}})",
         {0, 0, 108, 128}, {}},
        {"no HUD", R"("material": {"common": {"textureList": [{"textureName": ""}]}})", {0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each node text is spliced into a one-node list, so the scene holds exactly one button
        // named "go".
        auto scene = load_text(std::string(R"({"nodeList": [{"type": "button", "name": "go", )") + c.node + "}]}");
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->input.get_buttons().size(), 1u);
        Button* button = scene->input.get_button_by_name("go");
        ASSERT_NE(button, nullptr);
        // The button drives the scene's own entity of that name, not a copy.
        EXPECT_EQ(button->get_entity(), scene->find_entity_by_name("go"));
        EXPECT_NE(button->get_entity()->find_component(COMPONENT_MESH_RENDER), nullptr);
        expect_rect(button->get_region(), c.region.x, c.region.y, c.region.width, c.region.height);
        EXPECT_EQ(button->get_state_textures(), c.looks);
        // Every button starts in the normal state, whatever looks it has.
        EXPECT_EQ(button->get_state(), BUTTON_NORMAL);
    }
}

}  // namespace
}  // namespace ae::test
