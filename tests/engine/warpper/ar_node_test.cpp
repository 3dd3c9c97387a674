/*
 * Tests ARScene's lookup of nodes by entity name. Repeated lookups return the same node for an
 * entity, and script_node_with_name reaches that node as well. An unknown name is logged and
 * answered with null. The name "camera_entity" falls back to an enabled perspective camera unless
 * an entity really has that name. A destroyed entity leaves its node without an entity, and a new
 * entity of the same name gets a fresh node. Only three interaction events keep their handlers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/script_node_hook.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_test_host.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

class ARNodeTest : public WorldTest {
protected:
    ARNodeTest() : scene(std::make_unique<ARScene>()) {}

    // Entities are made on the heap and handed to the scene through add_entity; the tests never
    // delete them themselves.
    Entity* add(const char* name) {
        auto* entity = new Entity(name);
        scene->add_entity(entity);
        return entity;
    }

    std::unique_ptr<ARScene> scene;
};

TEST_F(ARNodeTest, OneNodePerEntityKeptByTheScene) {
    Entity* box = add("box");
    ARNode* node = scene->node_with_name("box");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_entity(), box);
    EXPECT_EQ(scene->node_with_name("box"), node);
    EXPECT_EQ(script_node_with_name(scene.get(), "box"), node) << "the input layer reaches the same node";
    // A plain Scene, as opposed to an ARScene, gives the input layer no node even for its root
    // entity.
    Scene plain;
    EXPECT_EQ(script_node_with_name(&plain, "root_entity"), nullptr) << "a world scene has no script nodes";
}

TEST_F(ARNodeTest, AnUnknownNameLogsAndGivesNull) {
    LogCapture log;
    EXPECT_EQ(scene->node_with_name("ghost"), nullptr);
    EXPECT_TRUE(log.contains("could not find a node named:ghost"));
}

TEST_F(ARNodeTest, CameraEntityFallsBackToThePerspectiveCamera) {
    EXPECT_EQ(scene->node_with_name("camera_entity"), nullptr) << "no perspective camera yet";
    Entity* camera = add("main_view");
    auto* component = static_cast<CameraComponent*>(camera->add_component(COMPONENT_CAMERA));
    // The camera is enabled and given a perspective before the lookup, which then answers with
    // this entity.
    component->enabled = true;
    component->set_perspective(60, 1, 100);
    ARNode* node = scene->node_with_name("camera_entity");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_entity(), camera);
    Entity* named = add("camera_entity");
    EXPECT_EQ(scene->node_with_name("camera_entity")->get_entity(), named) << "an entity of that name comes first";
}

TEST_F(ARNodeTest, ARemovedEntitysNodeHoldsNone) {
    Entity* box = add("box");
    ARNode* node = scene->node_with_name("box");
    // The handler is set before the destroy so the checks can show which node keeps it.
    node->set_interaction_event_handler("click", 5);
    ASSERT_TRUE(scene->destroy_entity(box));
    EXPECT_EQ(node->get_entity(), nullptr);
    EXPECT_EQ(node->get_interaction_event_handler("click"), 5) << "the node itself stays with the scene";
    Entity* again = add("box");
    ARNode* fresh = scene->node_with_name("box");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->get_entity(), again);
    EXPECT_EQ(fresh->get_interaction_event_handler("click"), -1) << "a new entity starts with a new node";
}

TEST_F(ARNodeTest, OnlyTheInteractionEventsKeepHandlers) {
    ARNode node;
    node.bind_entity(add("box"));
    struct Case {
        const char* event;
        int kept;
    };
    const Case cases[] = {{"click", 11}, {"long_press", 12}, {"button_state_changed", 13}, {"tap", -1}, {"Click", -1}, {"", -1}};
    // Events that should keep a handler get their own value. The others get 99 and must read back
    // as -1, so any value stored for them would show.
    for (const Case& c : cases) node.set_interaction_event_handler(c.event, c.kept == -1 ? 99 : c.kept);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(node.get_interaction_event_handler(c.event), c.kept);
        // The input layer's accessor returns the same value as the node, and gives -1 for a null
        // node.
        EXPECT_EQ(script_node_handler(&node, c.event), c.kept);
    }
    EXPECT_EQ(script_node_handler(nullptr, "click"), -1);
}

}  // namespace
}  // namespace ae::test
