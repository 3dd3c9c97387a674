// HUD elements sized and placed by their layouts on a 1280 x 720 HUD screen.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <memory>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/transform_component.h"
#include "world_test_host.h"

namespace ae::test {
namespace {

// Gives each test an element() helper that sets up an entity the way the layouts expect: a
// transform to write into, a HUD component, and, when a texture width is given, a textured mesh
// whose texture size the keep-aspect rule reads.
class HudTest : public WorldTest {
protected:
    // An element with a transform and a HUD on the 1280 x 720 screen, with a mesh showing a
    // `texture_width` x `texture_height` texture when those are given.
    HudComponent* element(Entity& entity, uint32_t texture_width = 0, uint32_t texture_height = 0) {
        entity.add_component(COMPONENT_TRANSFORM);
        auto* hud = static_cast<HudComponent*>(entity.add_component(COMPONENT_HUD));
        // The screen size is given as half sides: 640 x 360 makes the 1280 x 720 screen, which is
        // why the centre layout maps the screen's edges to ±640 and ±360.
        hud->set_screen_size(640, 360);
        // A zero texture width means no mesh at all, so the size rules fall back to the ratios
        // alone.
        if (texture_width) {
            auto* mesh = static_cast<MeshRenderComponent*>(entity.add_component(COMPONENT_MESH_RENDER));
            mesh->material = std::make_shared<NyxaMaterial>();
            // A handle the device never made: live as far as the layout asks, nothing to destroy.
            gfx::TextureHandle handle;
            handle.idx = 7;
            mesh->material->set_texture(std::make_shared<GpuTexture>(texture_width, texture_height, 0, handle),
                                        "s_texColor");
        }
        return hud;
    }
    // Column 3 of the world matrix holds its translation, which is where the layout put the
    // element.
    static glm::vec3 world_position(const Entity& entity) { return glm::vec3(entity.get_world_matrix()[3]); }
};

// Screen points run from 0 at the left-top to 1 at the right-bottom. The centre layout maps (x, y)
// to ((x - 0.5) * 1280, (0.5 - y) * 720, depth), so (0, 0) at depth 7 lands on (-640, 360, 7),
// with y flipped because the world's y points up.
TEST_F(HudTest, TheCentreLayoutPutsTheElementsCentreAtTheScreenPoint) {
    struct Case {
        float x, y, depth;
        glm::vec3 expected;
    };
    for (const Case& c : {Case{0.5f, 0.5f, 0.0f, {0, 0, 0}}, Case{0.0f, 0.0f, 7.0f, {-640, 360, 7}},
                          Case{1.0f, 1.0f, 0.0f, {640, -360, 0}}}) {
        Entity entity("hud");
        HudComponent* hud = element(entity);
        hud->display = true;
        hud->set_depth(c.depth);
        hud->set_screen_position(c.x, c.y);
        hud->update(1.0f);
        // Without left_top_anchor the component uses the centre layout.
        EXPECT_NE(dynamic_cast<const SceenCenterLayout*>(hud->get_layout()), nullptr);
        EXPECT_EQ(world_position(entity), c.expected) << c.x << ", " << c.y;
    }
}

// With screen_ratio on, wr and hr are fractions of the 1280 x 720 screen. A lone ratio gives a
// square: 0.5 * 1280 = 640 on both sides. With keep_aspect and a 200 x 100 texture, the given side
// sets the other: 0.25 * 720 = 180 high, so 360 wide. With keep_aspect and no ratio the texture's
// own size is used, and without keep_aspect the texture is ignored, so 180 high stays square.
TEST_F(HudTest, SizesFollowTheRatiosOrTheTexturesAspect) {
    struct Case {
        const char* what;
        uint32_t texture_width, texture_height;
        bool keep_aspect;
        float wr, hr;
        int width, height;
    };
    const Case cases[] = {
        {"width ratio alone sizes both sides", 0, 0, false, 0.5f, 0.0f, 640, 640},
        {"height ratio alone sizes both sides", 0, 0, false, 0.0f, 0.5f, 360, 360},
        {"both ratios", 0, 0, false, 0.25f, 0.5f, 320, 360},
        {"aspect from the height", 200, 100, true, 0.0f, 0.25f, 360, 180},
        {"aspect from the width", 200, 100, true, 0.25f, 0.0f, 320, 160},
        {"the texture's own size", 200, 100, true, 0.0f, 0.0f, 200, 100},
        {"aspect not kept", 200, 100, false, 0.0f, 0.25f, 180, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity entity("hud");
        HudComponent* hud = element(entity, c.texture_width, c.texture_height);
        hud->screen_ratio = true;
        hud->set_keep_aspect(c.keep_aspect);
        hud->set_scale_screen_ratio(c.wr, c.hr);
        hud->update(1.0f);
        EXPECT_EQ(hud->pixel_width, c.width);
        EXPECT_EQ(hud->pixel_height, c.height);
        // The centre layout stretches the element's x and z.
        EXPECT_EQ(entity.get_world_scale(), glm::vec3(float(c.width), 1.0f, float(c.height)));
    }
}

// Each case puts a zero on one side of a division, an object size of 0 or a half screen of 0, with
// and without a texture. The sizes must come out 0 and the position finite, so no division yields
// NaN or infinity.
TEST_F(HudTest, ZeroObjectOrReferenceSizesGiveZeroSizes) {
    struct Case {
        float object_size;
        int half_screen;
        uint32_t texture_width;
    };
    for (const Case& c : {Case{0, 640, 0}, Case{0, 640, 200}, Case{1, 0, 0}, Case{1, 0, 200}}) {
        SCOPED_TRACE(c.texture_width);
        Entity entity("hud");
        HudComponent* hud = element(entity, c.texture_width, 100);
        // Overrides the 640 x 360 half screen that element() set.
        hud->set_screen_size(c.half_screen, c.half_screen);
        hud->left_top_anchor = true;
        hud->screen_ratio = true;
        hud->set_keep_aspect(true);
        hud->object_width = hud->object_height = c.object_size;
        hud->set_scale_screen_ratio(0.5f, 0.25f);
        hud->set_screen_position(0.25f, 0.25f);
        hud->update(1.0f);
        EXPECT_EQ(hud->pixel_width, 0);
        EXPECT_EQ(hud->pixel_height, 0);
        const glm::vec3 position = world_position(entity);
        EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y)) << position.x << ", " << position.y;
    }
    // Inside a screen-space parent that has no pixel size yet, every ratio against it is 0.
    Entity parent("screen");
    parent.ignore_parent = true;
    // The parent gets a HUD component but is never updated, so its pixel size stays 0.
    element(parent);
    auto* child = new Entity("hud");
    parent.ensure_binding()->add_child(child);
    HudComponent* hud = element(*child);
    hud->left_top_anchor = true;
    hud->screen_ratio = true;
    hud->set_scale_screen_ratio(0.5f, 0.5f);
    hud->update(1.0f);
    // Scale and position are in the parent's local units, where the parent spans -0.5 to 0.5, so a
    // zero-sized child at the default screen point sits on the parent's left-top corner, (-0.5,
    // 0.5).
    EXPECT_EQ(child->get_transform()->scale, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(child->get_transform()->position, glm::vec3(-0.5f, 0.5f, 0.0f));
}

// The element is 100 x 50 pixels with its left-top corner at screen point (0, 0), world (-640,
// 360). Unturned, its centre is half a size in, at (-640 + 50, 360 - 25) = (-590, 335). Turned a
// quarter about z it covers 50 x 100, so the centre moves to (-640 + 25, 360 - 50) = (-615, 310).
TEST_F(HudTest, TheLeftTopLayoutPutsTheCornerAtThePointAndTurnsWithTheElement) {
    for (const bool turned : {false, true}) {
        Entity entity("hud");
        HudComponent* hud = element(entity);
        hud->left_top_anchor = true;
        hud->screen_ratio = true;
        hud->object_width = 1.0f;
        // Ratios chosen so that the sizes come out at exactly 100 and 50 pixels.
        hud->set_scale_screen_ratio(100.0f / 1280.0f, 50.0f / 720.0f);
        hud->set_depth(3.0f);
        if (turned) {
            entity.get_transform()->rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
            // Updating the transform first puts the quarter turn into the world matrix before the
            // HUD update.
            entity.update_transform(1.0f);
        }
        hud->update(1.0f);
        ASSERT_EQ(hud->pixel_width, 100);
        ASSERT_EQ(hud->pixel_height, 50);
        // The placement is checked after a second update, once the first has settled the pixel
        // size.
        hud->update(1.0f);
        const glm::vec3 expected = turned ? glm::vec3(-615, 310, 3) : glm::vec3(-590, 335, 3);
        const glm::vec3 actual = world_position(entity);
        EXPECT_NEAR(actual.x, expected.x, 1e-3f) << turned;
        EXPECT_NEAR(actual.y, expected.y, 1e-3f) << turned;
        EXPECT_NEAR(actual.z, expected.z, 1e-3f) << turned;
    }
}

// The panel's 400 x 200 is set by hand rather than by an update, and the child's ratios resolve
// against it. A ratio of 0.5 gives 200 x 100 pixels and a local scale of 0.5, and it puts the
// centre at -0.5 + 0.25 = -0.25 on x and 0.5 - 0.25 = 0.25 on y.
TEST_F(HudTest, ALeftTopChildSizesAndPlacesItselfInsideItsScreenSpaceParent) {
    Entity parent("panel");
    parent.ignore_parent = true;
    HudComponent* panel = element(parent);
    panel->pixel_width = 400;
    panel->pixel_height = 200;
    auto* child = new Entity("button");
    child->ignore_parent = true;
    parent.ensure_binding()->add_child(child);
    HudComponent* hud = element(*child);
    hud->left_top_anchor = true;
    hud->screen_ratio = true;
    hud->set_scale_screen_ratio(0.5f, 0.5f);
    hud->set_screen_position(0.0f, 0.0f);
    hud->update(1.0f);
    EXPECT_EQ(hud->pixel_width, 200);
    EXPECT_EQ(hud->pixel_height, 100);
    EXPECT_EQ(child->get_transform()->scale, glm::vec3(0.5f, 0.5f, 1.0f));
    EXPECT_EQ(child->get_transform()->position, glm::vec3(-0.25f, 0.25f, 0.0f));
    // A left-top element inside a screen-space one follows its parent's world matrix.
    parent.get_transform()->position = glm::vec3(10, 20, 0);
    parent.update_transform(1.0f);
    // The child's local -0.25 is carried by the parent's move of 10 along x to 9.75.
    EXPECT_NEAR(child->get_world_matrix()[3].x, 9.75f, 1e-5f);

    // The centre layout ignores the parent and sizes from the screen.
    auto* centred = new Entity("label");
    parent.ensure_binding()->add_child(centred);
    HudComponent* label = element(*centred);
    label->screen_ratio = true;
    label->set_scale_screen_ratio(0.5f, 0.5f);
    label->update(1.0f);
    // These are 0.5 of the 1280 x 720 screen, not of the 400 x 200 panel.
    EXPECT_EQ(label->pixel_width, 640);
    EXPECT_EQ(label->pixel_height, 360);
}

// Drives the layout directly, without the component's update. With its screen set to 1280 x 720,
// ratios of 300/1280 and 100/720 size it to 300 x 100, and it also writes that width into the HUD
// component's pixel_width.
TEST_F(HudTest, TheCentreLayoutStretchesXAndZ) {
    Entity entity("hud");
    HudComponent* hud = element(entity);
    SceenCenterLayout layout;
    // The layout takes the full sides here, not the half sides that set_screen_size is given.
    layout.screen_width = 1280;
    layout.screen_height = 720;
    layout.resize(entity, false, 300.0f / 1280.0f, 100.0f / 720.0f);
    EXPECT_EQ(layout.width, 300);
    EXPECT_EQ(layout.height, 100);
    EXPECT_EQ(hud->pixel_width, 300);
    const glm::vec3 scale = entity.get_world_scale();
    EXPECT_NEAR(scale.x, 300.0f, 1e-3f);
    EXPECT_NEAR(scale.y, 1.0f, 1e-5f);
    EXPECT_NEAR(scale.z, 100.0f, 1e-3f);
}

// host.scene points at a stack scene only for the length of the test and is cleared at its end, so
// the host keeps no pointer to a destroyed scene.
TEST_F(HudTest, RecordsSettersAndTheScenesSizeReachTheComponent) {
    Scene scene;
    host.scene = &scene;
    auto* entity = new Entity("hud");
    scene.add_entity(entity);
    HudComponent* hud = element(*entity);
    // The scene's 1080 x 1920 reaches the component doubled, as 2160 x 3840.
    scene.resize(1080, 1920);
    EXPECT_EQ(hud->screen_width, 2160);
    EXPECT_EQ(hud->screen_height, 3840);
    // A negative side is refused, and the stored width stays 2160.
    hud->set_screen_size(-1, 5);
    EXPECT_EQ(hud->screen_width, 2160);

    // With false the values are pixels, stored as fractions (0.5, 0.5 here); with true they are
    // fractions and are stored as they are.
    entity->set_hud_position(false, 360.0f, 640.0f);
    EXPECT_FLOAT_EQ(hud->position_x, 0.5f);
    EXPECT_FLOAT_EQ(hud->position_y, 0.5f);
    entity->set_hud_position(true, 0.25f, 0.75f);
    EXPECT_FLOAT_EQ(hud->position_x, 0.25f);

    hud->display = true;
    hud->width_ratio = 0.3f;
    // write_back saves the current state into the record. apply_data then brings display and
    // width_ratio back over the changes made in between, and position_x stays at 0.25.
    hud->write_back();
    hud->display = false;
    hud->width_ratio = 1.0f;
    hud->apply_data();
    EXPECT_TRUE(hud->display);
    EXPECT_FLOAT_EQ(hud->width_ratio, 0.3f);
    EXPECT_FLOAT_EQ(hud->position_x, 0.25f);
    host.scene = nullptr;
}

}  // namespace
}  // namespace ae::test
