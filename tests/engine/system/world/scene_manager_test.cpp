/*
 * Checks the scene registry of ae::SceneManager, which maps names to Scene pointers owned by the
 * caller. The first scene added becomes current, and activation, removal and clearing move the
 * current scene, falling back to the unset name given to the constructor. RecordingScene logs its
 * pause, take_over and resume hooks into a shared vector, so the order of calls during a switch
 * can be compared as one list.
 */
#include "engine/system/world/scene_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/world/scene.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

TEST(SceneManagerTest, RegistryRulesAndTheCurrentScene) {
    ae::test::enable_all_log_levels();  // the registry's refusals are warnings and notes
    // "NONE" is the unset name: whenever no scene is current, get_current_scene_name returns it.
    ae::SceneManager manager("NONE");
    ae::Scene first;
    ae::Scene second;
    EXPECT_EQ(manager.get_current_scene(), nullptr);
    EXPECT_EQ(manager.get_current_scene_name(), "NONE");
    {
        ae::test::LogCapture log;
        EXPECT_FALSE(manager.add_scene("", &first));
        EXPECT_FALSE(manager.add_scene("a", nullptr));
        // Both refusals log the same message, so exactly two matches are expected.
        EXPECT_EQ(log.matching("scene is nullptr or scene name is illegal!").size(), 2u);
    }
    EXPECT_TRUE(manager.add_scene("a", &first));
    EXPECT_TRUE(manager.add_scene("b", &second));
    // No activate call has been made yet: the first scene registered became current when it was
    // added.
    EXPECT_EQ(manager.get_current_scene(), &first);
    {
        ae::test::LogCapture log;
        // A taken name is refused whatever pointer comes with it, even one already registered
        // under another name.
        EXPECT_FALSE(manager.add_scene("b", &first));
        EXPECT_TRUE(log.contains("scene is exist, pls add after delete!"));
        manager.activate_scene("c");
        EXPECT_TRUE(log.contains("No Scene Name is c\n"));
    }
    // The failed activation of "c" left "a" current.
    EXPECT_EQ(manager.get_current_scene_name(), "a");
    manager.activate_scene("b");
    EXPECT_EQ(manager.get_current_scene(), &second);
    EXPECT_EQ(manager.find_scene("a"), &first);

    manager.remove_scene("a");
    // Removing a scene that is not current leaves the current one in place.
    EXPECT_EQ(manager.get_current_scene(), &second);
    manager.remove_scene("b");
    // Removing the current scene leaves none current, so the name falls back to the unset one.
    EXPECT_EQ(manager.get_current_scene_name(), "NONE");
    EXPECT_EQ(manager.get_scene_count(), 0);
    ae::test::LogCapture log;
    manager.remove_scene("b");
    EXPECT_TRUE(log.contains("No Scene Name is b"));

    manager.add_scene("a", &first);
    // clear_scenes drops the current scene as well as the registry entries.
    manager.clear_scenes();
    EXPECT_EQ(manager.get_current_scene(), nullptr);
    EXPECT_EQ(manager.find_scene("a"), nullptr);
    EXPECT_EQ(manager.get_current_scene_name(), "NONE");
}

class RecordingScene : public ae::Scene {
public:
    // _calls is borrowed, not owned: the vector must outlive the scene.
    RecordingScene(std::string name, std::vector<std::string>* calls) : _name(std::move(name)), _calls(calls) {}
    void pause() override {
        Scene::pause();
        _calls->push_back("pause " + _name);
    }
    void resume() override {
        Scene::resume();
        _calls->push_back("resume " + _name);
    }
    void take_over(ae::Scene* previous) override {
        // previous may be null or a plain Scene; the cast then yields null and the log names
        // "none".
        auto* from = dynamic_cast<RecordingScene*>(previous);
        _calls->push_back("take_over " + _name + " from " + (from ? from->_name : "none"));
    }

private:
    std::string _name;
    std::vector<std::string>* _calls;
};

TEST(SceneManagerTest, ActivationPausesTheCurrentSceneAndHandsOverToTheNewOne) {
    std::vector<std::string> calls;
    RecordingScene main_scene("main", &calls);
    RecordingScene menu("menu", &calls);
    ae::SceneManager manager("NONE");
    manager.add_scene("main", &main_scene);
    manager.add_scene("menu", &menu);
    EXPECT_EQ(manager.get_current_scene(), &main_scene);
    EXPECT_TRUE(calls.empty()) << "the first scene becomes current without pause or resume";

    manager.activate_scene("menu");
    // The old scene is paused before the new one takes over, and the new one is resumed last.
    EXPECT_EQ(calls, (std::vector<std::string>{"pause main", "take_over menu from main", "resume menu"}));
    EXPECT_TRUE(main_scene.is_paused());
    EXPECT_FALSE(menu.is_paused());
    calls.clear();
    manager.activate_scene("menu");
    EXPECT_TRUE(calls.empty()) << "activating the current scene again does nothing";

    // After the current scene is removed, the next activation pauses nobody.
    manager.remove_scene("menu");
    EXPECT_EQ(manager.get_current_scene(), nullptr);
    manager.activate_scene("main");
    // With no current scene, activation records no pause, no take_over and no resume.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(manager.get_current_scene(), &main_scene);
}

TEST(SceneManagerTest, ASceneMayBeRegisteredUnderTheUnsetName) {
    ae::Scene scene;
    ae::SceneManager manager("NONE");
    EXPECT_TRUE(manager.add_scene("NONE", &scene));
    EXPECT_EQ(manager.find_scene("NONE"), &scene);
    // Although it is the only scene added, it does not become current.
    EXPECT_EQ(manager.get_current_scene(), nullptr) << "the unset name never names a current scene";
    EXPECT_EQ(manager.get_scene_count(), 1);
}

}  // namespace
