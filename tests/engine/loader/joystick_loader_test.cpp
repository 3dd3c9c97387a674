// A scene file's "joysticks": the entities made for them, the joysticks the scene's input
// controller receives, and where their bases and knobs sit on the screen.
#include "engine/loader/joystick_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/joystick.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/hud_component.h"
#include "engine/loader/scene_load_fixture.h"
#include "support/rect_checks.h"

namespace ae::test {
namespace {

// Only the direct children, in order; a null entity gives an empty list.
std::vector<std::string> child_names(const Entity* entity) {
    std::vector<std::string> names;
    if (!entity) return names;
    for (const Entity* child : entity->get_children()) names.push_back(child->get_name());
    return names;
}

// Names in the order the controller holds its joysticks, so the comparisons below check the order
// too.
std::vector<std::string> joystick_names(const InputController& input) {
    std::vector<std::string> names;
    for (const auto& joystick : input.get_joysticks()) names.push_back(joystick->get_name());
    return names;
}

// A base with a knob, each a HUD plane.
std::string stick(const std::string& settings, const std::string& base_hud, const std::string& knob_hud) {
    // The settings text goes right before "outer", so when it is not empty it must end with a
    // comma; the knob sits inside the base's object, and the three closing braces end the knob,
    // the base and the element.
    return "{" + settings + R"("outer": {"type": "plane", "name": "base", "hudElement": )" + base_hud +
           R"(, "inner": {"type": "plane", "name": "knob", "hudElement": )" + knob_hud + "}}}";
}

class JoystickLoadTest : public SceneLoadTest {
protected:
    std::unique_ptr<RecordingScene> load_joysticks(const std::string& joysticks) {
        // An empty argument leaves the "joysticks" key out altogether, which is not the same as an
        // empty array: only an array makes the "_joysticks" holder.
        auto scene = load_text(R"({"nodeList": [])" + (joysticks.empty() ? "" : ", \"joysticks\": " + joysticks) + "}");
        EXPECT_NE(scene, nullptr);
        return scene;
    }
};

TEST_F(JoystickLoadTest, ElementsBecomeNamedJoysticksUnderOneEntity) {
    // An unnamed element is named by its index in the array, so a name that is not a string gives
    // "_defaultJoystick1" for the second element; an "inner" beside "outer" instead of inside it,
    // or a base type that builds nothing, makes no joystick at all.
    const struct {
        const char* name;
        std::string joysticks;
        bool holder;
        std::vector<std::string> names;
    } cases[] = {
        {"no array", "", false, {}},
        {"empty array", "[]", true, {}},
        {"unnamed", "[{}, {}]", true, {"_defaultJoystick0", "_defaultJoystick1"}},
        {"named and a name that is no string", R"([{"name": "left"}, {"name": 5}])", true, {"left", "_defaultJoystick1"}},
        {"inner beside outer is dropped",
         R"([{"name": "lost", "outer": {"type": "plane", "name": "b"}, "inner": {"type": "plane", "name": "k"}}, {"name": "kept"}])",
         true, {"kept"}},
        {"a base that builds nothing is dropped", R"([{"name": "lost", "outer": {"type": "nothing", "inner": {"type": "plane"}}}])", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = load_joysticks(c.joysticks);
        Entity* holder = scene->find_entity_by_name("_joysticks");
        ASSERT_EQ(holder != nullptr, c.holder);
        EXPECT_EQ(joystick_names(scene->input), c.names);
        if (!holder) continue;
        EXPECT_EQ(holder->get_parent(), scene->get_root_entity());
        for (const std::string& name : c.names) {
            EXPECT_NE(scene->input.get_joystick_by_name(name), nullptr);
            Entity* own = scene->find_entity_by_name(name);
            ASSERT_NE(own, nullptr);
            // Every joystick has an entity of its own name under the holder, and the holder hangs
            // from the root.
            EXPECT_EQ(own->get_parent(), holder);
        }
    }
}

TEST_F(JoystickLoadTest, ModesAndResponseRegionsFollowTheElement) {
    // A non-zero number counts as true and the string "on" as false; the response region is a
    // share of the 360 x 640 screen, margin 0.5 and width 0.5 giving x 180 and width 180, while an
    // empty region and the last entry both give the whole screen.
    const struct {
        const char* element;
        bool relative;
        bool back;
        Rect region;
    } cases[] = {
        {R"({"relative": 2, "relativeBackOrigin": true})", true, true, {0, 0, 360, 640}},
        {R"({"relative": "on", "relativeBackOrigin": 0})", false, false, {0, 0, 360, 640}},
        {R"({"responseRegion": {"rectangle": {"marginLeftRatio": 0.5, "widthRatio": 0.5, "heightRatio": 1}}})", false, false,
         {180, 0, 180, 640}},
        {R"({"responseRegion": {}})", false, false, {0, 0, 360, 640}},
        {R"({"responseRegion": {"rectangle": {"marginLeftRatio": 1e-7, "widthRatio": "half"}}})", false, false, {0, 0, 360, 640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto scene = load_joysticks(std::string("[") + c.element + "]");
        Joystick* joystick = scene->input.get_joystick_by_name("_defaultJoystick0");
        ASSERT_NE(joystick, nullptr);
        EXPECT_EQ(joystick->is_relative(), c.relative);
        EXPECT_EQ(joystick->is_relative_back_origin(), c.back);
        EXPECT_EQ(joystick->get_response_region(), c.region);
        // None of these elements has an "outer", so no base entity is made.
        EXPECT_EQ(joystick->get_outer_entity(), nullptr);
    }
}

TEST_F(JoystickLoadTest, BaseAndKnobSitWhereTheirHudSettingsPlaceThem) {
    host.screen_width = 1080;
    host.screen_height = 1920;
    auto scene = load_joysticks("[" +
                                stick(R"("name": "move",)", R"({"marginLeft": 0.1, "marginTop": 0.7, "ratio": {"widthRatio": 0.3, "heightRatio": 0.1}})",
                                      R"({"marginLeft": 0.25, "marginTop": 0.25, "ratio": {"widthRatio": 0.5, "heightRatio": 0.5}})") +
                                "]");
    Joystick* joystick = scene->input.get_joystick_by_name("move");
    ASSERT_NE(joystick, nullptr);
    // Base: 0.1 x 1080 = 108, 0.7 x 1920 = 1344, width 0.3 x 1080 = 324; it is expected to be 324
    // high as well, not 0.1 x 1920 = 192, and its radius is half that side, 162.
    expect_rect(joystick->get_outer_rect(), 108, 1344, 324, 324);
    EXPECT_FLOAT_EQ(joystick->get_radius(), 162);
    // The origin is the base's top-left corner, not its centre.
    EXPECT_EQ(joystick->get_origin(), glm::vec2(108, 1344));
    // Knob within the base: offset 0.25 x 324 = 81 on each axis, side 0.5 x 324 = 162.
    expect_rect(joystick->get_inner_rect(), 108 + 81, 1344 + 81, 162, 162);
    Entity* base = scene->find_entity_by_name("base");
    Entity* knob = scene->find_entity_by_name("knob");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(joystick->get_outer_entity(), base);
    EXPECT_EQ(joystick->get_inner_entity(), knob);
    EXPECT_EQ(base->get_parent(), scene->find_entity_by_name("move"));
    EXPECT_EQ(child_names(base), std::vector<std::string>{"knob"});
    // Placed by their top-left corners, the knob within its base, as the rectangles above are.
    for (const Entity* part : {base, knob}) {
        const auto* hud = static_cast<const HudComponent*>(part->get_hud());
        ASSERT_NE(hud, nullptr);
        EXPECT_TRUE(hud->left_top_anchor);
    }
}

TEST_F(JoystickLoadTest, ABaseWithoutRatiosIsASquareOfTheLargerScreenSide) {
    auto scene = load_joysticks("[" + stick("", "{}", "{}") + "]");
    Joystick* joystick = scene->input.get_joystick_by_name("_defaultJoystick0");
    ASSERT_NE(joystick, nullptr);
    // On the default 360 x 640 screen a base without ratios is a 640 square, and a knob without
    // ratios fills the whole base.
    expect_rect(joystick->get_outer_rect(), 0, 0, 640, 640);
    expect_rect(joystick->get_inner_rect(), 0, 0, 640, 640);
}

TEST_F(JoystickLoadTest, ACancelledLoadDropsJoysticksWithVisuals) {
    folder.write_file("scene.json", R"({"nodeList": [], "joysticks": [)" + stick("", "{}", "{}") + R"(, {"name": "bare"}]})");
    // Cancelling once the scene settings are done leaves out the element with a base and a knob,
    // while "bare", which has no visuals, is still made.
    loader.set_status_callback([&](LoadingStatus status, int) {
        if (status == LoadingStatus::scene_settings_done) loader.cancelled = true;
    });
    auto scene = load();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(joystick_names(scene->input), std::vector<std::string>{"bare"});
    EXPECT_EQ(scene->find_entity_by_name("base"), nullptr);
}

}  // namespace
}  // namespace ae::test
