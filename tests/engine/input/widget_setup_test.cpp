// The set-up of on-screen buttons and joysticks: the screen size they read once, their regions in
// pixels, the looks a button keeps, and the scene's input controller that owns and finds them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/input/button.h"
#include "engine/input/input_controller.h"
#include "engine/input/joystick.h"
#include "engine/system/world/entity.h"
#include "support/rect_checks.h"
#include "engine/system/world/world_host.h"

namespace ae {
namespace {

using test::expect_rect;

// A host that reports a 1080 x 1920 screen and nothing else; widgets read their pixel sizes from
// it.
class ScreenHost : public WorldHost {
public:
    ComponentTraitsTable get_component_traits() override { return nullptr; }
    RenderQueue* get_render_queue() override { return nullptr; }
    int get_screen_width() override { return width; }
    int get_screen_height() override { return height; }
    Scene* get_current_scene() override { return nullptr; }
    void invoke_script_function(int, int) override {}
    int width = 1080;
    int height = 1920;
};

class WidgetSetupTest : public testing::Test {
protected:
    // Installed before each widget is built, since widgets take the screen size at construction.
    void SetUp() override { set_world_host(&host); }
    void TearDown() override { set_world_host(nullptr); }
    ScreenHost host;
};

TEST_F(WidgetSetupTest, ButtonRegionsAreRatiosOfTheScreenReadAtConstruction) {
    Button button;
    // Changed after construction, so the regions below still use 1080 x 1920.
    host.width = host.height = 10;
    bool height_relative = true;
    bool width_relative = false;
    // 0.1 x 1080 = 108 and 0.5 x 1920 = 960; the width is 0.4 x 1920 = 768 relative to the height
    // and 0.4 x 1080 = 432 relative to the width, null acting as width-relative, and the height
    // 0.2 x 1920 = 384 in each case.
    button.set_region(0.1f, 0.5f, 0.4f, 0.2f, &height_relative);
    expect_rect(button.get_region(), 108, 960, 768, 384);
    button.set_region(0.1f, 0.5f, 0.4f, 0.2f, &width_relative);
    expect_rect(button.get_region(), 108, 960, 432, 384);
    button.set_region(0.1f, 0.5f, 0.4f, 0.2f, nullptr);
    expect_rect(button.get_region(), 108, 960, 432, 384);
    EXPECT_EQ(button.get_touch_id(), -1);
}

TEST_F(WidgetSetupTest, AButtonTakesTheThreeLooksAndKeepsTheFirstOfEach) {
    Button button;
    // pressed is not one of the three looks and is dropped; the second normal is ignored because
    // one is already set.
    button.set_state_textures({{"normal", "n.png"}, {"pressed", "p.png"}, {"hover", "h.png"}});
    button.set_state_textures({{"normal", "other.png"}, {"active", "a.png"}});
    EXPECT_EQ(button.get_state_textures(),
              (std::map<int, std::string>{{BUTTON_NORMAL, "n.png"}, {BUTTON_ACTIVE, "a.png"}, {BUTTON_HOVER, "h.png"}}));
    EXPECT_EQ(button.get_state(), BUTTON_NORMAL);
}

TEST_F(WidgetSetupTest, AJoystickBaseIsASquareOfTheLargerSideAndTheKnobFollowsIt) {
    Joystick joystick;
    expect_rect(joystick.get_response_region(), 0, 0, 1080, 1920);
    // The side is the larger of 0.3 x 1080 = 324 and 0.1 x 1920 = 192, placed at (108, 1344); the
    // radius is half of it, 162.
    joystick.set_outer_geometry(0.1f, 0.7f, 0.3f, 0.1f);
    expect_rect(joystick.get_outer_rect(), 108, 1344, 324, 324);
    EXPECT_FLOAT_EQ(joystick.get_radius(), 162);
    // Inner ratios apply to the base square: x 108 + 0.5 x 324 = 270, y 1344 + 0.25 x 324 = 1425,
    // side the larger of 81 and 162.
    joystick.set_inner_geometry(0.5f, 0.25f, 0.25f, 0.5f);
    expect_rect(joystick.get_inner_rect(), 270, 1425, 162, 162);
    joystick.set_response_region(0.5f, 0.0f, 0.5f, 1.0f);
    expect_rect(joystick.get_response_region(), 540, 0, 540, 1920);
    EXPECT_EQ(joystick.get_value(), glm::vec2(0.0f));
}

TEST_F(WidgetSetupTest, NullEntitiesLeaveAJoystickAsItWas) {
    Joystick joystick;
    Entity base("base");
    joystick.set_outer_entity(&base);
    // A null outer entity leaves the base entity in place.
    joystick.set_outer_entity(nullptr);
    joystick.set_inner_entity(nullptr);
    EXPECT_EQ(joystick.get_outer_entity(), &base);
    EXPECT_EQ(joystick.get_inner_entity(), nullptr);
}

TEST_F(WidgetSetupTest, TheInputControllerFindsTheFirstWidgetOfAName) {
    InputController input;
    for (const char* name : {"a", "b", "a"}) {
        auto joystick = std::make_unique<Joystick>();
        joystick->set_name(name);
        input.add_joystick(std::move(joystick));
        auto button = std::make_unique<Button>();
        button->set_name(name);
        input.add_button(std::move(button));
    }
    // Null widgets are not added, so three of each remain.
    input.add_joystick(nullptr);
    input.add_button(nullptr);
    ASSERT_EQ(input.get_joysticks().size(), 3u);
    ASSERT_EQ(input.get_buttons().size(), 3u);
    // The second "a", at index 2, is never the one returned.
    EXPECT_EQ(input.get_joystick_by_name("a"), input.get_joysticks()[0].get());
    EXPECT_EQ(input.get_button_by_name("b"), input.get_buttons()[1].get());
    EXPECT_EQ(input.get_joystick_by_name("c"), nullptr);
    EXPECT_EQ(input.get_button_by_name(""), nullptr);
}

}  // namespace
}  // namespace ae
