// The entities' interaction values are shared by every loaded scene: closing one scene (a menu)
// keeps another's, closing the last forgets them all.
#include <gtest/gtest.h>

#include <string>

#include "engine/system/world/entity.h"
#include "engine/system/world/entity_interaction_info.h"
#include "scene_load_fixture.h"

namespace ae::test {
namespace {

float radius_of(const std::string& name) {
    float radius = 0.0f;
    EntityInteractionInfo::get_instance()->get_value(name, "touch_zone_radius", &radius);
    return radius;
}

TEST_F(SceneLoadTest, ClosingOneSceneKeepsTheOthersTouchZones) {
    auto menu = load_text(R"({"nodeList": [{"type": "group", "name": "menu_item", "touchZone": 120}]})");
    auto game = load_text(R"({"nodeList": [{"type": "group", "name": "game_piece", "touchZone": 120}]})");
    ASSERT_TRUE(menu && game);
    Entity* piece = game->find_entity_by_name("game_piece");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->get_touch_zone_radius(), 120.0f);

    menu.reset();
    EXPECT_EQ(piece->get_touch_zone_radius(), 120.0f);
    EXPECT_EQ(radius_of("menu_item"), 120.0f);
    game.reset();
    EXPECT_EQ(radius_of("game_piece"), 0.0f);
    EXPECT_EQ(radius_of("menu_item"), 0.0f);
}

}  // namespace
}  // namespace ae::test
