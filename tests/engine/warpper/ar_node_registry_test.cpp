/*
 * Tests the registry that keeps one ARNode per entity. The first node to call node_for_entity for
 * an entity owns the node it creates, and later callers get that same node. When the owner is
 * destroyed, it takes its nodes, their registry entries and the entities' update and late-update
 * callbacks with it. The tests also cover the empty placeholder node that get_sub_node_by_name
 * returns, an entity rebuilt at a dead entity's address, and the live-wrapper table keyed by
 * address and WrapperKind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_material.h"
#include "engine/warpper/live_wrappers.h"
#include "engine/warpper/node_registry.h"
#include "node_fixture.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

class NodeRegistryTest : public NodeTest {};

// Once the first owner is gone its node is no longer live. The next call then makes a new node for
// the same entity and registers that one.
TEST_F(NodeRegistryTest, TheFirstAskerOwnsTheOneNodeOfAnEntity) {
    Entity* box = add("box");
    auto first = std::make_unique<ARNode>();
    ARNode second;
    ARNode* node = first->node_for_entity(box);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(second.node_for_entity(box), node) << "whoever asks next gets the same node";
    EXPECT_EQ(node->get_entity(), box);
    first.reset();
    EXPECT_FALSE(is_live_wrapper(node, WrapperKind::Node)) << "the node went with its owner";
    ARNode* again = second.node_for_entity(box);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->get_entity(), box);
    EXPECT_EQ(registered_node(box), again);
}

// An unbound node has no placeholder until its first node_for_entity call, which makes one even
// when it is passed null. The placeholder is empty, has no name, sits at zero, and answers null in
// turn.
TEST_F(NodeRegistryTest, ThePlaceholderComesWithTheFirstLookup) {
    Entity* box = add("box");
    ARNode unbound;
    EXPECT_EQ(unbound.get_sub_node_by_name("box"), nullptr) << "no entity, no lookup yet: no placeholder";
    EXPECT_EQ(unbound.node_for_entity(nullptr), nullptr);
    ARNode* placeholder = unbound.get_sub_node_by_name("box");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->is_empty_node());
    EXPECT_EQ(placeholder->get_name(), "");
    // Positions are formatted as three comma-separated values with six decimals each.
    EXPECT_EQ(placeholder->get_position(), "0.000000,0.000000,0.000000");
    EXPECT_EQ(placeholder->get_sub_node_by_name("box"), nullptr);

    ARNode* root_node = node(root);
    EXPECT_EQ(root_node->parent_node(), nullptr) << "a root has no parent";
    EXPECT_EQ(node(box)->parent_node(), root_node);
    LogCapture log;
    // An unknown name is logged and answered with the root node's placeholder rather than null.
    ARNode* missing = root_node->get_sub_node_by_name("ghost");
    EXPECT_TRUE(log.contains("could not find a sub node named:ghost"));
    ASSERT_NE(missing, nullptr) << "parent_node made the root node's placeholder";
    EXPECT_TRUE(missing->is_empty_node());
    EXPECT_EQ(root_node->sub_node_with_name("box"), node(box));
}

TEST_F(NodeRegistryTest, AnEntityRemadeAtADeadOnesAddressGetsANodeOfItsOwn) {
    // Placement new into the same buffer makes the second entity share the dead one's address, so
    // the registry cannot tell them apart by pointer alone.
    alignas(Entity) unsigned char storage[sizeof(Entity)];
    Entity* dead = new (storage) Entity("first");
    auto old_owner = std::make_unique<ARNode>();
    ARNode* old_node = old_owner->node_for_entity(dead);
    old_node->set_interaction_event_handler("click", 7);
    dead->~Entity();
    Entity* remade = new (storage) Entity("second");
    ASSERT_EQ(remade, dead);

    // The lookup treats the dead node's entry as absent without adding an entry of its own, so the
    // count does not change.
    const size_t entries = registered_node_count();
    EXPECT_EQ(registered_node(remade), nullptr) << "the dead node's entry counts as absent";
    EXPECT_EQ(registered_node_count(), entries) << "a lookup inserts nothing";
    // The new entity is bound through the fixture's owner and gets its own node. It does not
    // inherit the old node's click handler 7, and the old node is left empty.
    ARNode* fresh = owner.node_for_entity(remade);
    ASSERT_NE(fresh, old_node);
    EXPECT_EQ(fresh->get_entity(), remade);
    EXPECT_EQ(fresh->get_interaction_event_handler("click"), -1);
    EXPECT_TRUE(old_node->is_empty_node());

    old_owner.reset();
    EXPECT_EQ(registered_node(remade), fresh) << "the old owner erased only its own node's entry";
    EXPECT_TRUE(remade->has_update_callback() && remade->has_late_update_callback())
        << "the callbacks of the new node stay on the entity";
    // The buffer is a stack array that is never deleted, so the entity's destructor is called by
    // hand.
    remade->~Entity();
}

// 1000 entities bound to one owner raise the entry count by 1000 and each get both callbacks.
// Resetting the owner brings the count back and removes every callback.
TEST_F(NodeRegistryTest, NodesThatDieWithTheirOwnerLeaveNoEntryOrCallback) {
    const size_t entries = registered_node_count();
    std::vector<Entity*> entities;
    for (int i = 0; i < 1000; ++i) entities.push_back(add("box"));
    auto bound = std::make_unique<ARNode>();
    for (Entity* entity : entities) bound->node_for_entity(entity);
    EXPECT_EQ(registered_node_count(), entries + 1000);
    for (Entity* entity : entities) ASSERT_TRUE(entity->has_update_callback() && entity->has_late_update_callback());
    bound.reset();
    EXPECT_EQ(registered_node_count(), entries);
    for (Entity* entity : entities) {
        ASSERT_EQ(registered_node(entity), nullptr);
        ASSERT_FALSE(entity->has_update_callback() || entity->has_late_update_callback()) << "no callback is left";
    }
    // A frame's update and late passes then run over entities whose nodes are gone.
    scene.get_world_scene()->pass_update(1.0f / 16.0f);
    scene.get_world_scene()->pass_late(1.0f / 16.0f);
}

// The live table is keyed by address and kind. A box node is live only as Node. A camera entity's
// node is live as both Camera and Node. The scene is live only as Scene, a material only as
// Material, and null never counts as live.
TEST_F(NodeRegistryTest, EveryScriptObjectIsInTheLiveTableWhileItLives) {
    Entity* box = add("box");
    Entity* eye = add("eye");
    auto* camera = static_cast<CameraComponent*>(eye->add_component(COMPONENT_CAMERA));
    ASSERT_NE(camera, nullptr);
    auto holder = std::make_unique<ARNode>();
    ARNode* box_node = holder->node_for_entity(box);
    ARNode* eye_node = holder->node_for_entity(eye);
    ARMaterial* material = box_node->get_material("");
    struct Case {
        const void* address;
        WrapperKind kind;
        bool live;
    };
    const Case cases[] = {
        {box_node, WrapperKind::Node, true},      {box_node, WrapperKind::Camera, false},
        {eye_node, WrapperKind::Camera, true},    {eye_node, WrapperKind::Node, true},
        {&scene, WrapperKind::Scene, true},       {&scene, WrapperKind::Node, false},
        {material, WrapperKind::Material, true},  {material, WrapperKind::Node, false},
        {nullptr, WrapperKind::Node, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_live_wrapper(c.address, c.kind), c.live) << c.address << " kind " << int(c.kind);
    }
    EXPECT_NE(dynamic_cast<ARCamera*>(eye_node), nullptr) << "a camera entity is never handed out as a plain node";
    // Resetting the holder ends all three wrappers, so none of their addresses is live under any
    // kind.
    holder.reset();
    for (const void* gone : {static_cast<const void*>(box_node), static_cast<const void*>(eye_node),
                             static_cast<const void*>(material)}) {
        EXPECT_FALSE(is_live_wrapper(gone, WrapperKind::Node));
        EXPECT_FALSE(is_live_wrapper(gone, WrapperKind::Camera));
        EXPECT_FALSE(is_live_wrapper(gone, WrapperKind::Material));
    }
}

// The entity is deleted while its node still exists. Resetting the owner afterwards still removes
// that node's entry.
TEST_F(NodeRegistryTest, ANodeWhoseEntityDiedFirstStillTakesItsEntryAlong) {
    const size_t entries = registered_node_count();
    auto holder = std::make_unique<ARNode>();
    auto* lone = new Entity("lone");
    holder->node_for_entity(lone);
    EXPECT_EQ(registered_node_count(), entries + 1);
    delete lone;
    holder.reset();
    EXPECT_EQ(registered_node_count(), entries) << "no entry left to a destroyed node";
}

}  // namespace
}  // namespace ae::test
