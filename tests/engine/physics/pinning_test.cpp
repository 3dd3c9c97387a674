// Anchors that pin soft-body nodes keep them exactly on a point of a rigid body, however that body
// moves, while the body still feels the soft body through the anchor.
#include <gtest/gtest.h>

#include <algorithm>

#include <BulletSoftBody/btSoftBody.h>
#include <btBulletDynamicsCommon.h>

#include "fake_models.h"

namespace {

using ae::ARVec3;
using ae::test::add_soft_skeleton;
using ae::test::box_settings;

class PinningTest : public ae::test::ModelPhysicsTest {
protected:
    // An 8 x 8 cloth hanging below a kinematic bar, its two top corners anchored to the bar; the
    // bar then slides 1 unit along X over 120 frames. Returns the largest distance of a corner from
    // its anchor point after any step.
    float slide_cloth(bool pinned) {
        constexpr float k_spacing = 0.1f;
        const glm::vec3 top_left(-0.35f, 2.0f, 0.0f);
        ae::Entity* bar = add_body("bar", glm::vec3(0, 2.0f, 0), box_settings("kinematic", ARVec3(1, 0.05f, 0.05f)));
        ae::Entity* cloth = add_soft_skeleton(entities, "areal_skeleton", 64, 8, top_left, k_spacing);
        btSoftBody* soft = body_of(cloth)->get_soft_body();
        const int corners[2] = {0, 7};
        btVector3 pivots[2];
        for (int i = 0; i < 2; ++i) {
            pivots[i] = soft->m_nodes[corners[i]].m_x - btVector3(0, 2.0f, 0);
            body_of(cloth)->append_anchor(corners[i], body_of(bar), ARVec3(pivots[i].x(), pivots[i].y(), pivots[i].z()),
                                          pinned, true, 1.0f);
        }
        float worst = 0.0f;
        for (int frame = 1; frame <= 120; ++frame) {
            bar->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(frame / 120.0f, 2.0f, 0)));
            run_frames(1);
            const btTransform& at = body_of(bar)->get_rigid_body()->getWorldTransform();
            for (int i = 0; i < 2; ++i) {
                worst = std::max(worst, (soft->m_nodes[corners[i]].m_x - at * pivots[i]).length());
            }
        }
        EXPECT_NEAR(body_of(bar)->get_rigid_body()->getWorldTransform().getOrigin().x(), 1.0f, 1e-5f);
        return worst;
    }
};

TEST_F(PinningTest, PinnedCornersStayOnASlidingBarWhereAnchorsLag) {
    make_world();
    EXPECT_LT(slide_cloth(true), 1e-4f);
    entities.clear();
    make_world();
    EXPECT_GT(slide_cloth(false), 1e-3f);
}

// A box pinned to the end of a rope that hangs from a static beam: the rope carries the box.
TEST_F(PinningTest, ABoxPinnedToARopeHangsFromIt) {
    make_world();
    ae::Entity* beam = add_body("beam", glm::vec3(0, 5.0f, 0), box_settings("static", ARVec3(1, 0.1f, 0.1f)));
    ae::MapData light;
    light.put_float("mass", 0.5f);
    ae::Entity* rope = add_soft_skeleton(entities, "linear_skeleton", 11, 1, glm::vec3(0, 5.0f, 0), 0.1f, light);
    ae::Entity* box = add_body("box", glm::vec3(0, 3.8f, 0), box_settings("dynamic", ARVec3(0.2f, 0.2f, 0.2f), 0.5f));
    ae::ARPhysicsBody* soft = body_of(rope);
    soft->set_property_int("softbody_attribute/piterations", 20);
    soft->append_anchor(0, body_of(beam), ARVec3(0, 0, 0), true, true, 1.0f);
    soft->append_anchor(10, body_of(box), ARVec3(0, 0.1f, 0), true, true, 1.0f);
    run_frames(60);
    // Falling freely for a second would take it 4.9 units down; the rope is 1 unit long.
    EXPECT_GT(box->get_world_matrix()[3].y, 3.0f);
    const btVector3 end = soft->get_soft_body()->m_nodes[10].m_x;
    const btVector3 pivot = body_of(box)->get_rigid_body()->getWorldTransform() * btVector3(0, 0.1f, 0);
    EXPECT_LT((end - pivot).length(), 1e-4f);
}

}  // namespace
