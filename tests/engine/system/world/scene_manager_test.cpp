#include "engine/system/world/scene_manager.h"

#include <gtest/gtest.h>

#include "engine/system/world/scene.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

TEST(SceneManagerTest, RegistryRulesAndTheCurrentScene) {
    ae::test::enable_all_log_levels();  // the registry's refusals are warnings and notes
    ae::SceneManager manager("NONE");
    ae::Scene first;
    ae::Scene second;
    EXPECT_EQ(manager.get_current_scene(), nullptr);
    EXPECT_EQ(manager.get_current_scene_name(), "NONE");
    {
        ae::test::LogCapture log;
        EXPECT_FALSE(manager.add_scene("", &first));
        EXPECT_FALSE(manager.add_scene("a", nullptr));
        EXPECT_FALSE(manager.add_scene("NONE", &first));
        EXPECT_EQ(log.matching("scene is nullptr or scene name is illegal!").size(), 3u);
    }
    EXPECT_TRUE(manager.add_scene("a", &first));
    EXPECT_TRUE(manager.add_scene("b", &second));
    EXPECT_EQ(manager.get_current_scene(), &first);
    {
        ae::test::LogCapture log;
        EXPECT_FALSE(manager.add_scene("b", &first));
        EXPECT_TRUE(log.contains("scene is exist, pls add after delete!"));
        manager.set_current_scene("c");
        EXPECT_TRUE(log.contains("No Scene Name is c\n"));
    }
    EXPECT_EQ(manager.get_current_scene_name(), "a");
    manager.set_current_scene("b");
    EXPECT_EQ(manager.get_current_scene(), &second);
    EXPECT_EQ(manager.find_scene("a"), &first);

    manager.remove_scene("a");
    EXPECT_EQ(manager.get_current_scene(), &second);
    manager.remove_scene("b");
    EXPECT_EQ(manager.get_current_scene_name(), "NONE");
    EXPECT_EQ(manager.get_scene_count(), 0);
    ae::test::LogCapture log;
    manager.remove_scene("b");
    EXPECT_TRUE(log.contains("No Scene Name is b"));

    manager.add_scene("a", &first);
    manager.clear();
    EXPECT_EQ(manager.get_current_scene(), nullptr);
    EXPECT_EQ(manager.find_scene("a"), nullptr);
    EXPECT_EQ(manager.get_current_scene_name(), "NONE");
}

}  // namespace
