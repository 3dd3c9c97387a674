/*
 * Builds soft bodies from joint skeletons and checks them in the btSoftBody itself: an areal
 * skeleton becomes a cloth of links and faces laid out on a grid, a linear skeleton becomes a
 * chain of links, and neither a rigid skeleton nor a soft box enters the world. Properties written
 * through string keys reach the soft body's configuration, its pose flags and its per-node forces,
 * but only once the soft body exists; node indices outside the body are refused with a log line.
 * Anchors tie nodes to rigid bodies; removing a node's anchors, or destroying the entity of the
 * body they hold, unpins the node. After a step, the soft body hands every node position and the
 * entity matrix to a render handler.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/ar_soft_body_render_handler.h"
#include "fake_models.h"
#include "support/test_support.h"

namespace {

using ae::ARVec3;
using ae::test::add_soft_skeleton;
using ae::test::box_settings;

class SoftBodyTest : public ae::test::ModelPhysicsTest {
protected:
    // The btSoftBody behind an entity's physics body; the tests assert it is non-null before
    // reading through it.
    static btSoftBody* soft_of(ae::Entity* entity) { return body_of(entity)->get_soft_body(); }
};

// Compares node addresses against both ends of every link, so any link touching the node counts.
bool links_node(const btSoftBody& soft, int node) {
    for (int i = 0; i < soft.m_links.size(); ++i) {
        if (soft.m_links[i].m_n[0] == &soft.m_nodes[node] || soft.m_links[i].m_n[1] == &soft.m_nodes[node]) return true;
    }
    return false;
}

TEST_F(SoftBodyTest, TenJointsMakeAThreeByThreeClothWithTheTenthFree) {
    make_world();
    // Joints are laid out three to a row, so nine of the ten fill a 3 × 3 grid and the tenth falls
    // outside it.
    ae::Entity* cloth = add_soft_skeleton(entities, "areal_skeleton", 10, 3, glm::vec3(0, 5, 0), 0.5f);
    ASSERT_EQ(body_of(cloth)->get_state(), ae::IN_WORLD);
    btSoftBody* soft = soft_of(cloth);
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->m_nodes.size(), 10);
    // A 3 × 3 grid has 6 horizontal and 6 vertical links, plus one diagonal in each of its 4
    // cells: 16.
    EXPECT_EQ(soft->m_links.size(), 16);
    // Each of the 4 cells is split into two triangles: 8 faces.
    EXPECT_EQ(soft->m_faces.size(), 8);
    EXPECT_FALSE(links_node(*soft, 9));
    // An inverse mass of 1 gives every node, the unlinked tenth included, a mass of 1.
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(soft->m_nodes[i].m_im, 1.0f) << i;
    // The first cell (k + r even) is split by the diagonal from node 1 to node 3.
    EXPECT_EQ(soft->m_faces[0].m_n[0], &soft->m_nodes[3]);
    // Node 4 is row 1, column 1: x = 0 + 0.5 and y = 5 - 0.5 with a spacing of 0.5.
    EXPECT_NEAR(soft->m_nodes[4].m_x.x(), 0.5f, 1e-6f);
    EXPECT_NEAR(soft->m_nodes[4].m_x.y(), 4.5f, 1e-6f);
    ASSERT_NE(component_of(cloth)->get_render_handler(), nullptr);
    EXPECT_EQ(component_of(cloth)->get_render_handler()->get_mode(), ae::ARSoftBodyRenderHandler::AREAL_SKELETON_MODE);
    EXPECT_EQ(component_of(cloth)->get_render_handler()->get_skeleton().joint_count, 10);
}

TEST_F(SoftBodyTest, AChainLinksNeighboursAndOneJointIsALoneNode) {
    make_world();
    ae::MapData heavy;
    heavy.put_float("mass", 4.0f);
    ae::Entity* chain = add_soft_skeleton(entities, "linear_skeleton", 4, 1, glm::vec3(0, 5, 0), 0.5f, heavy);
    btSoftBody* soft = soft_of(chain);
    ASSERT_NE(soft, nullptr);
    // Four joints in a row give 3 links, one between each pair of neighbours.
    EXPECT_EQ(soft->m_links.size(), 3);
    // The mass setting is the whole body's total, not a per-node value.
    EXPECT_NEAR(soft->getTotalMass(), 4.0f, 1e-5f);
    ae::Entity* lone = add_soft_skeleton(entities, "linear_skeleton", 1, 1, glm::vec3(0, 5, 0), 0.5f);
    ASSERT_NE(soft_of(lone), nullptr);
    // A single joint still builds a soft body: one node with no links.
    EXPECT_EQ(soft_of(lone)->m_nodes.size(), 1);
    EXPECT_EQ(soft_of(lone)->m_links.size(), 0);
    EXPECT_EQ(component_of(lone)->get_render_handler()->get_mode(), ae::ARSoftBodyRenderHandler::LINEAR_SKELETON_MODE);
}

TEST_F(SoftBodyTest, PoseValuesChooseVolumeAndFrame) {
    make_world();
    ae::Entity* cloth = add_soft_skeleton(entities, "areal_skeleton", 9, 3, glm::vec3(0, 5, 0), 0.5f);
    const struct {
        int value;
        bool volume;
        bool frame;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {5, true, true}, {-1, true, true}};
    for (const auto& c : cases) {
        body_of(cloth)->set_property_int("softbody_attribute/pose", c.value);
        EXPECT_EQ(soft_of(cloth)->m_pose.m_bvolume, c.volume) << c.value;
        EXPECT_EQ(soft_of(cloth)->m_pose.m_bframe, c.frame) << c.value;
    }
}

TEST_F(SoftBodyTest, AttributesNeedTheSoftBodyAndTheyReachItsConfiguration) {
    ae::Entity* cloth = add_soft_skeleton(entities, "areal_skeleton", 9, 3, glm::vec3(0, 5, 0), 0.5f);
    // With no world yet the body has its shape but no soft body, so the writes below have nothing
    // to reach.
    ASSERT_EQ(body_of(cloth)->get_state(), ae::SHAPE_READY);
    body_of(cloth)->set_property_float("softbody_attribute/kDP", 0.5f);
    body_of(cloth)->set_property_int("softbody_attribute/current_node_index", 2);
    body_of(cloth)->set_property_vec3("softnode_attribute/force", ARVec3(1, 0, 0));
    make_world();
    run_frames(1);
    btSoftBody* soft = soft_of(cloth);
    ASSERT_NE(soft, nullptr);
    // After the build, kDP, the node index and the force all show their unset values: writes made
    // before the soft body existed are not kept.
    EXPECT_FLOAT_EQ(soft->m_cfg.kDP, 0.0f);
    EXPECT_EQ(body_of(cloth)->get_current_node_index(), -1);
    EXPECT_TRUE(body_of(cloth)->get_node_forces().empty());

    body_of(cloth)->set_property_float("softbody_attribute/kDP", 0.5f);
    body_of(cloth)->set_property_int("softbody_attribute/piterations", 7);
    // Once the soft body exists, each write reaches m_cfg at once.
    EXPECT_FLOAT_EQ(soft->m_cfg.kDP, 0.5f);
    EXPECT_EQ(soft->m_cfg.piterations, 7);
}

TEST_F(SoftBodyTest, NodeForcesAddUpUntilReplacedAndActEveryFrame) {
    make_world(ARVec3());
    ae::Entity* cloth = add_soft_skeleton(entities, "areal_skeleton", 9, 3, glm::vec3(0, 5, 0), 0.5f);
    ae::ARPhysicsBody* body = body_of(cloth);
    // With no current node chosen, a force has no node to go to and is dropped.
    body->set_property_vec3("softnode_attribute/delta_force", ARVec3(0, 1, 0));
    EXPECT_TRUE(body->get_node_forces().empty());
    body->set_property_int("softbody_attribute/current_node_index", 4);
    body->set_property_vec3("softnode_attribute/delta_force", ARVec3(0, 1, 0));
    body->set_property_vec3("softnode_attribute/delta_force", ARVec3(0, 1, 0));
    // Two deltas of (0, 1, 0) add up to (0, 2, 0).
    ae::test::expect_vec3(body->get_node_forces().at(4), ARVec3(0, 2, 0));
    body->set_property_vec3("softnode_attribute/force", ARVec3(1, 0, 0));
    // A plain force replaces the accumulated value instead of adding to it.
    ae::test::expect_vec3(body->get_node_forces().at(4), ARVec3(1, 0, 0));
    body->apply_soft_node_forces();
    // apply_soft_node_forces writes the stored force into the node's m_f.
    EXPECT_EQ(soft_of(cloth)->m_nodes[4].m_f, btVector3(1, 0, 0));
    const float x = soft_of(cloth)->m_nodes[4].m_x.x();
    body->set_property_vec3("softnode_attribute/force", ARVec3(100, 0, 0));
    // The stored force keeps acting on every frame: after 10 frames node 4 has moved more than
    // 0.05 along x.
    run_frames(10);
    EXPECT_GT(soft_of(cloth)->m_nodes[4].m_x.x(), x + 0.05f);
    // A node without mass is not pushed.
    body->set_property_float("softnode_attribute/mass", 0.0f);
    body->set_property_vec3("softnode_attribute/velocity", ARVec3(0, 9, 0));
    body->apply_soft_node_forces();
    // A mass of 0 gives the node an inverse mass of 0.
    EXPECT_FLOAT_EQ(soft_of(cloth)->m_nodes[4].m_im, 0.0f);
    // A velocity of (0, 9, 0) set on the massless node does not show up in its m_v.
    EXPECT_NE(soft_of(cloth)->m_nodes[4].m_v.y(), 9.0f);
}

TEST_F(SoftBodyTest, RemovingAnAnchorTakesEveryAnchorOfTheNodeAndUnpinsIt) {
    make_world();
    ae::Entity* bar = add_body("bar", glm::vec3(0, 5, 0), box_settings("kinematic", ARVec3(2, 0.1f, 0.1f)));
    ae::Entity* cloth = add_soft_skeleton(entities, "areal_skeleton", 9, 3, glm::vec3(0, 5, 0), 0.5f);
    ae::ARPhysicsBody* body = body_of(cloth);
    body->append_anchor(0, body_of(bar), ARVec3(0, 0, 0), true, false, 1.0f);
    body->append_anchor(2, body_of(bar), ARVec3(1, 0, 0), true, true, 1.0f);
    // A second anchor on node 0, so one removal has two anchors to take.
    body->append_anchor(0, body_of(bar), ARVec3(0, 0, 0), true, false, 1.0f);
    ASSERT_EQ(soft_of(cloth)->m_anchors.size(), 3);
    EXPECT_TRUE(body->is_node_pinned(0));
    body->remove_anchor(0);
    // Both anchors of node 0 go at once; node 2's anchor stays.
    ASSERT_EQ(soft_of(cloth)->m_anchors.size(), 1);
    EXPECT_EQ(soft_of(cloth)->m_anchors[0].m_node, &soft_of(cloth)->m_nodes[2]);
    EXPECT_FALSE(body->is_node_pinned(0));
    // m_battach is cleared along with the anchors, so nothing still counts node 0 as attached.
    EXPECT_FALSE(soft_of(cloth)->m_nodes[0].m_battach);
    EXPECT_TRUE(body->is_node_pinned(2));
    // Steps with the remaining anchor, after one was taken from the middle of the list.
    run_frames(3);
}

TEST_F(SoftBodyTest, NodesOutsideTheBodyAndAnchorsToNothingAreRefused) {
    make_world();
    ae::Entity* cloth = add_soft_skeleton(entities, "areal_skeleton", 9, 3, glm::vec3(0, 5, 0), 0.5f);
    ae::ARPhysicsBody* body = body_of(cloth);
    // A physics body that was never configured, and so has no rigid body to anchor to.
    ae::ARPhysicsBody unbuilt;
    ae::test::LogCapture log;
    // A 3 × 3 cloth has nodes 0 to 8, so 9 is one past the end.
    body->append_anchor(9, body_of(cloth), ARVec3(), true, false, 1.0f);
    EXPECT_TRUE(log.contains("node 9 is not in the body"));
    // A negative node is refused in the same way.
    body->append_anchor(-1, body_of(cloth), ARVec3(), true, false, 1.0f);
    body->append_anchor(1, &unbuilt, ARVec3(), true, false, 1.0f);
    EXPECT_TRUE(log.contains("the other body has no rigid body"));
    // Removing anchors of a node outside the body changes nothing.
    body->remove_anchor(12);
    body->set_property_int("softbody_attribute/current_node_index", 9);
    EXPECT_TRUE(log.contains("softbody_attribute/current_node_index 9 refused"));
    // A refused index leaves the current node unset, as -1.
    EXPECT_EQ(body->get_current_node_index(), -1);
    EXPECT_EQ(soft_of(cloth)->m_anchors.size(), 0);
    run_frames(2);
}

TEST_F(SoftBodyTest, AfterEachStepTheHandlerGetsEveryNodeAndTheEntityMatrix) {
    make_world();
    // Four joints at two per row make a 2 × 2 cloth.
    ae::Entity* cloth = add_soft_skeleton(entities, "areal_skeleton", 4, 2, glm::vec3(0, 5, 0), 0.5f);
    cloth->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 3)));
    ae::ARSoftBodyRenderHandler handler(nullptr);
    handler.set_areal_skeleton_mode();
    run_frames(1);
    ae::test::LogCapture log;
    // Even with no target to pose, the handler still receives every node and the matrix; the
    // missing target is only logged.
    body_of(cloth)->update_soft_render(&handler, cloth->get_world_matrix());
    EXPECT_TRUE(log.contains("ARSoftBodyRenderHandler target is null"));
    ASSERT_EQ(handler.get_node_positions().size(), 4u);
    const btVector3& x3 = soft_of(cloth)->m_nodes[3].m_x;
    EXPECT_EQ(handler.get_node_positions()[3], glm::vec3(x3.x(), x3.y(), x3.z()));
    // Column 3 of the matrix carries the entity's translation (0, 0, 3).
    EXPECT_EQ(handler.get_world_matrix()[3], glm::vec4(0, 0, 3, 1));
    // The component's own handler drives the rig it was made for, which empties the lists.
    EXPECT_TRUE(component_of(cloth)->get_render_handler()->get_node_positions().empty());
    EXPECT_NE(component_of(cloth)->get_render_handler()->get_target(), nullptr);
}

TEST_F(SoftBodyTest, ARigidSkeletonAndASoftBoxNeverEnterTheWorld) {
    ae::ARPhysicsWorld& world = make_world();
    entities.push_back(std::make_unique<ae::Entity>("rigid_chain"));
    ae::Entity* chain = entities.back().get();
    ae::test::give_joint_grid(*chain, 3, 1, glm::vec3(0), 0.5f);
    auto* component = static_cast<ae::PhysicsComponent*>(chain->add_component(ae::COMPONENT_PHYSICS));
    ae::MapData settings = ae::test::body_settings("dynamic", "linear_skeleton");
    settings.put_string("root_skeleton_name", "root");
    // 5 is the id that host.kept_calls is checked against below; the box is given 6.
    component->configure(settings, 5);
    ae::Entity* box = add_body("soft_box", glm::vec3(0), box_settings("dynamic_soft", ARVec3(1, 1, 1)), 6);
    run_frames(3);
    EXPECT_EQ(body_of(chain)->get_state(), ae::NONE);
    EXPECT_EQ(body_of(box)->get_state(), ae::SHAPE_READY);
    // Neither body reaches the Bullet world: it holds no collision objects at all.
    EXPECT_EQ(world.get_bt_world()->getNumCollisionObjects(), 0);
    // No call the host kept carries either body's id.
    for (const auto& call : host.kept_calls) EXPECT_TRUE(call.first != 5 && call.first != 6);
}

// The rigid body an anchor holds is freed while the cloth hangs on: the anchor goes with it, the
// node falls free, and no step reads the freed body.
TEST_F(SoftBodyTest, AnAnchorGoesWithTheBodyItHolds) {
    make_world();
    ae::Entity* bar = add_body("bar", glm::vec3(0, 5, 0), box_settings("kinematic", ARVec3(2, 0.1f, 0.1f)));
    ae::Entity* post = add_body("post", glm::vec3(1, 5, 0), box_settings("static", ARVec3(0.1f, 0.1f, 0.1f)));
    ae::Entity* cloth = add_soft_skeleton(entities, "areal_skeleton", 9, 3, glm::vec3(0, 5, 0), 0.5f);
    ae::ARPhysicsBody* body = body_of(cloth);
    body->append_anchor(0, body_of(bar), ARVec3(0, 0, 0), true, false, 1.0f);
    body->append_anchor(2, body_of(bar), ARVec3(1, 0, 0), true, false, 1.0f);
    // Node 2 is held twice, by the bar and by the post, so losing the bar alone must leave it
    // pinned.
    body->append_anchor(2, body_of(post), ARVec3(0, 0, 0), true, false, 1.0f);
    // Steps run with all three anchors in place before the bar goes.
    run_frames(2);
    // Destroying the bar's entity frees its rigid body while the cloth still hangs from it.
    entities.erase(std::find_if(entities.begin(), entities.end(), [bar](const auto& e) { return e.get() == bar; }));
    // Both of the bar's anchors go with it; only the post's remains.
    ASSERT_EQ(soft_of(cloth)->m_anchors.size(), 1);
    EXPECT_FALSE(body->is_node_pinned(0));
    EXPECT_FALSE(soft_of(cloth)->m_nodes[0].m_battach);
    EXPECT_TRUE(body->is_node_pinned(2));
    run_frames(10);
    // Node 0 started at y = 5 and, now free, falls below 4.9 within 10 frames.
    EXPECT_LT(soft_of(cloth)->m_nodes[0].m_x.y(), 4.9f);
}

}  // namespace
