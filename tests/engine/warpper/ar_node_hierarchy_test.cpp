/*
 * Tests how ARNode rearranges entities through the shared NodeTest fixture: adding and removing
 * sub nodes, refusing cycles, screen pinning and world-space bounds. Each entity must have exactly
 * one owner, either a parent or one of the scene's lists, since teardown deletes each entity once.
 * Removing a sub node hands it to the scene's detached list, and adding it again takes it back
 * off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/system/world/world_scene.h"
#include "node_fixture.h"
#include "support/box_mesh.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

class NodeHierarchyTest : public NodeTest {
protected:
    // Linear search for the entity in a child list or entity list.
    static bool holds(const std::vector<Entity*>& list, const Entity* entity) {
        return std::find(list.begin(), list.end(), entity) != list.end();
    }
};

// An unknown name logs twice, in this order: once for the failed lookup and once for the failed
// removal.
TEST_F(NodeHierarchyTest, RemovingAnUnknownNameLogsBothLines) {
    Entity* box = add("box");
    LogCapture log;
    node(box)->remove_sub_node("ghost");
    const std::vector<LogLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("could not find a sub node named:ghost"), std::string::npos);
    EXPECT_NE(lines[1].text.find("ghost is not a sub node of box"), std::string::npos);
}

TEST_F(NodeHierarchyTest, ARemovedSubNodeIsKeptByTheSceneUntilAddedAgain) {
    Entity* box = add("box");
    Entity* lid = add("lid", add("hinge", box));
    // lid hangs two levels down, under hinge, yet removing it by name from box still finds it.
    node(box)->remove_sub_node("lid");
    EXPECT_EQ(box->find_entity_by_name("lid"), nullptr);
    EXPECT_EQ(lid->get_parent(), nullptr);
    EXPECT_EQ(node(lid)->get_entity(), lid) << "the scene keeps it alive";
    node(root)->add_sub_node(node(lid));
    EXPECT_EQ(lid->get_parent(), root);
    EXPECT_FALSE(scene.take_detached_entity(lid)) << "taken off the scene's list when hung again";
}

TEST_F(NodeHierarchyTest, AddingASubNodeTakesItFromWhereItHangs) {
    Entity* first = add("first");
    Entity* second = add("second");
    Entity* child = add("child", first);
    node(second)->add_sub_node(node(child));
    EXPECT_EQ(child->get_parent(), second);
    EXPECT_FALSE(holds(first->get_children(), child));
    EXPECT_TRUE(holds(second->get_children(), child));

    // A raw entity appended to the world scene is owned by that list until add_sub_node moves it
    // under child.
    auto* loose = new Entity("loose");
    scene.get_world_scene()->append_entity(loose);
    node(child)->add_sub_node(node(loose));
    EXPECT_FALSE(holds(scene.get_world_scene()->get_entities(), loose)) << "one owner: the scene list let it go";
    EXPECT_EQ(loose->get_parent(), child);
    // Teardown deletes each entity once: two owners would free one twice.
}

TEST_F(NodeHierarchyTest, ANodeCannotHoldItselfOrAnAncestor) {
    Entity* top = add("top");
    Entity* middle = add("middle", top);
    Entity* leaf = add("leaf", middle);
    struct Case {
        Entity* parent;
        Entity* child;
    };
    // Each pair would form a cycle, either a node under its own descendant or under itself. Every
    // attempt is logged, and the hierarchy checked after the loop is unchanged.
    const Case cases[] = {{leaf, top}, {leaf, middle}, {middle, middle}};
    for (const Case& c : cases) {
        LogCapture log;
        node(c.parent)->add_sub_node(node(c.child));
        EXPECT_TRUE(log.contains("can not be a sub node of")) << c.child->get_name() << " under " << c.parent->get_name();
    }
    EXPECT_EQ(middle->get_parent(), top);
    EXPECT_EQ(leaf->get_parent(), middle);
    EXPECT_EQ(top->get_parent(), root);
}

TEST_F(NodeHierarchyTest, PinningKeepsOnlySignificantOffsetsAndAUnitDirection) {
    Entity* label = add("label");
    Entity* target = add("target");
    // The 0.0005 offset falls within the 0.001 threshold and is dropped, while the direction (0,
    // 0, 2) is normalised to (0, 0, 1).
    node(label)->pin_to_node(node(target), ARVec3(0.0005f, 0, 0), ARVec3(0, 0, 2));
    EXPECT_EQ(label->get_screen_anchor(), target);
    EXPECT_FALSE(label->has_anchor_offset()) << "an offset within 0.001 counts as none";
    ASSERT_TRUE(label->has_anchor_direction());
    EXPECT_EQ(label->get_anchor_direction(), glm::vec3(0, 0, 1));
    // The three numbers after the target give the offset, here (0, 3, 0).
    node(label)->attach_hud_to_node(node(target), 0, 3, 0, 0, 0, 0);
    EXPECT_TRUE(label->has_anchor_offset());
    EXPECT_EQ(label->get_anchor_offset(), glm::vec3(0, 3, 0));
    node(label)->remove_hud_attach();
    EXPECT_EQ(label->get_screen_anchor(), nullptr);
    EXPECT_FALSE(label->has_anchor_offset() || label->has_anchor_direction());
}

TEST_F(NodeHierarchyTest, BoundsAndCornersFollowTheWorldMatrix) {
    Entity* box = add("box");
    // A box of ±10 moved 100 along x spans 90..110 in x. Corner 0 is the -x +y +z corner and
    // corner 6 the -x -y -z one, and once the entity is destroyed both reads return all zeros.
    give_box_mesh(*box, glm::vec3(-10), glm::vec3(10));
    box->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0)));
    ARNode* n = node(box);
    const BoundingBox bounds = n->get_bounding_box();
    EXPECT_EQ(bounds.min, glm::vec3(90, -10, -10));
    EXPECT_EQ(bounds.max, glm::vec3(110, 10, 10));
    const OBB corners = n->get_corners();
    EXPECT_EQ(corners.corners[0], glm::vec3(90, 10, 10)) << "-x +y +z first";
    EXPECT_EQ(corners.corners[6], glm::vec3(90, -10, -10));

    scene.destroy_entity(box);
    EXPECT_EQ(n->get_bounding_box().max, glm::vec3(0));
    const OBB zero = n->get_corners();
    for (const glm::vec3& corner : zero.corners) EXPECT_EQ(corner, glm::vec3(0));
    for (const glm::vec3& axis : zero.axes) EXPECT_EQ(axis, glm::vec3(0));
}

TEST_F(NodeHierarchyTest, WithoutAScriptSceneARemovedSubNodeStaysPut) {
    Entity* box = add("box");
    Entity* lid = add("lid", box);
    // Clearing the host's script scene leaves nowhere to keep a detached entity, so the removal is
    // refused and logged.
    host.scene = nullptr;
    LogCapture log;
    node(box)->remove_sub_node("lid");
    EXPECT_TRUE(log.contains("lid stays under box"));
    EXPECT_EQ(lid->get_parent(), box) << "nothing would own it once detached";
}

}  // namespace
}  // namespace ae::test
