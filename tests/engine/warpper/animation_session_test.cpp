// Animation sessions on the real action queue, the clock stepped by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/animation/action_priority_config.h"
#include "engine/animation/animation_param.h"
#include "engine/animation/motion_params.h"
#include "engine/animation/pod_animation_executor.h"
#include "engine/animation/rigid_animation_param.h"
#include "engine/base/bridge/map_data.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/pod_render_component.h"
#include "engine/warpper/ar_animation_session.h"
#include "session_fixture.h"

namespace ae::test {
namespace {

// Cubic Bézier in Bernstein form, so t = 0 gives p[0] and t = 1 gives p[3]. At t = 0.5 the weights
// are 1/8, 3/8, 3/8 and 1/8. For the "bezier" case this gives x = 3/8·10 + 1/8·10 = 5 and y =
// 3/8·30 + 3/8·30 = 22.5.
glm::vec3 bezier(const glm::vec3 p[4], float t) {
    const float u = 1.0f - t;
    return u * u * u * p[0] + 3.0f * u * u * t * p[1] + 3.0f * u * t * t * p[2] + t * t * t * p[3];
}

// Compares each component within 1e-4. This is tight enough to catch a wrong fraction, such as t =
// 0.5 against 0.25, on paths of several units.
void expect_near(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Fills the keys that the "rigid" session type reads from its map. Duration and repeat count stay
// raw ints, so zero and negative counts reach the session unchanged.
MapData translate_params(const glm::vec3& to, int duration, int repeat_count) {
    MapData params;
    params.put_string("rigid_anim_type", "translate");
    params.put_vec3("translate_to", ARVec3(to));
    params.put_int("duration", duration);
    params.put_int("repeat_count", repeat_count);
    return params;
}

class AnimationSessionTest : public SessionTest {
protected:
    // The single clip spans frames 2 to 8. A later test reads the 2 back as the session's start
    // frame.
    PodRenderComponent* add_pod(Entity* entity, const char* clip) {
        auto* pod = static_cast<PodRenderComponent*>(entity->add_component(COMPONENT_POD_RENDER));
        pod->set_clips({NodeAnimationClip{clip, 2, 8}});
        return pod;
    }
    // The range starts at frame 0. That start tells a session built from this range apart from one
    // built from a pod clip, which starts at 2.
    AnimationComponent* add_animation(Entity* entity, const char* range) {
        auto* animation = static_cast<AnimationComponent*>(entity->add_component(COMPONENT_ANIMATION));
        animation->add_frame_range({range, 0, 10});
        return animation;
    }
};

TEST_F(AnimationSessionTest, TranslatePathsGoStraightOrFollowTheCurveFromTheStart) {
    struct Case {
        const char* name;
        glm::vec3 at;
        const char* from;
        const char* to;
        glm::vec3 points[4];
        glm::vec3 start;  // where the path begins
        glm::vec3 end;
    };
    // An all-zero point list marks a straight case. It is never used as a curve.
    const glm::vec3 zero(0.0f);
    // "straight" starts at the source even though the box sits at (5,5,5). With source "0,0,0",
    // "relative" starts at the box and ends at box + target: (1,2,3) + (4,0,0) = (5,2,3). The
    // curved cases end at start + last control point, so "9,9,9" is never reached.
    const Case cases[] = {
        {"straight", {5, 5, 5}, "10,0,0", "20,0,0", {zero, zero, zero, zero}, {10, 0, 0}, {20, 0, 0}},
        {"relative", {1, 2, 3}, "0,0,0", "4,0,0", {zero, zero, zero, zero}, {1, 2, 3}, {5, 2, 3}},
        {"bezier", {5, 5, 5}, "10,0,0", "20,0,0", {zero, {0, 30, 0}, {10, 30, 0}, {10, 0, 0}}, {10, 0, 0}, {20, 0, 0}},
        {"bezier_relative", {1, 1, 1}, "0,0,0", "9,9,9", {{1, 0, 0}, {0, 8, 0}, {4, 8, 0}, {6, 0, 2}}, {1, 1, 1}, {7, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* box = add_box(c.name, c.at);
        TranslateMotionParam motion;
        motion._src_xyz = c.from;
        motion._dst_xyz = c.to;
        // A case counts as curved when either of its first two control points is non-zero. Both
        // straight cases have all four points at zero.
        const bool curved = c.points[1] != zero || c.points[0] != zero;
        if (curved) {
            // The four curve fields take "x,y,z" strings. std::to_string writes six decimals, for
            // example "10.000000,30.000000,0.000000".
            std::string* fields[] = {&motion._curve0_xyz, &motion._curve1_xyz, &motion._curve2_xyz,
                                           &motion._curve3_xyz};
            for (int i = 0; i < 4; ++i) {
                *fields[i] = std::to_string(c.points[i].x) + "," +
                             std::to_string(c.points[i].y) + "," + std::to_string(c.points[i].z);
            }
        }
        // A zero id means no session was made. Stepping after that would test nothing.
        const unsigned int id = node(box)->play_rigid_anim(motion, ActionPriorityConfig());
        ASSERT_NE(id, 0u);
        // Each 250 step is expected to advance the path by a quarter. For "straight", the offset
        // at t = 0.5 is (20 − 10)·0.5 = 5, so the box is at x = 15.
        for (float t : {0.25f, 0.5f, 0.75f}) {
            step(box, 250);
            const glm::vec3 offset = curved ? bezier(c.points, t) : (c.end - c.start) * t;
            expect_near(position_of(box), c.start + offset);
        }
        step(box, 250, 3);  // past the end, then the pass that removes the executor
        // A curved path ends at start + points[3], not at the "to" string.
        expect_near(position_of(box), curved ? c.start + c.points[3] : c.end);
        // Once the executor is removed, the controller no longer finds the id.
        EXPECT_EQ(node(box)->get_animation_controller()->find_session(id), nullptr) << "ended: the id is gone";
    }
}

TEST_F(AnimationSessionTest, ARepeatCountBelowOnePlaysWithoutEnd) {
    Entity* box = add_box("box");
    struct Case {
        int repeat_count;
        bool ends;
    };
    // Repeat counts 0 and −3 never end. Counts 1 and 2 need 100 and 200 units, and both finish
    // inside the 8 × 50 = 400 stepped below.
    const Case cases[] = {{0, false}, {-3, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat_count);
        const MapData params = translate_params({1, 0, 0}, 100, c.repeat_count);
        ARAnimationSession* session = node(box)->get_animation_controller()->create_animation_session("rigid", &params);
        ASSERT_NE(session, nullptr);
        session->play();
        step(box, 50, 8);
        EXPECT_EQ(session->is_invalidated(), c.ends);
        // Stopping only reaches the session when the executor next runs. Two more steps follow
        // before the check for that reason.
        session->stop();
        step(box, 10, 2);
        EXPECT_TRUE(session->is_invalidated()) << "stop ends it through the executor";
    }
}

TEST_F(AnimationSessionTest, TypesAndSubTypesThatMakeNoSession) {
    Entity* box = add_box("box");
    struct Case {
        const char* type;
        const char* rigid_kind;
        bool logged;
    };
    // Only "spin" and "" log "wrong animation type". Known types return null without that line:
    // "alpha", "rigid" with an unknown or empty kind, and "model", "blend_shape" and
    // "vertex_animation" on a box without a model.
    const Case cases[] = {{"spin", "", true}, {"", "", true}, {"alpha", "", false}, {"rigid", "wobble", false},
                          {"rigid", "", false}, {"model", "", false}, {"blend_shape", "", false},
                          {"vertex_animation", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.rigid_kind);
        LogCapture log;
        MapData params;
        params.put_string("rigid_anim_type", c.rigid_kind);
        EXPECT_EQ(node(box)->get_animation_controller()->create_animation_session(c.type, &params), nullptr);
        EXPECT_EQ(log.contains(std::string("wrong animation type: ") + c.type), c.logged);
    }
    // A null parameter map makes no session, even for a type that exists.
    EXPECT_EQ(node(box)->get_animation_controller()->create_animation_session("rigid", nullptr), nullptr);
}

TEST_F(AnimationSessionTest, PodClipsWinOverTheAnimationComponent) {
    Entity* both = add_box("both");
    add_pod(both, "walk");
    add_animation(both, "dance");
    Entity* gltf = add_box("gltf");
    add_animation(gltf, "dance");
    struct Case {
        Entity* entity;
        const char* clip;
        bool made;
    };
    // On "both" the pod's clips are searched, and the animation component's "dance" is not found
    // there. An empty clip name still makes a session.
    const Case cases[] = {{both, "walk", true}, {both, "dance", false}, {gltf, "dance", true}, {gltf, "walk", false},
                          {both, "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity->get_name() + "/" + c.clip);
        MapData params;
        // The key is spelled "animation_chip", which is the spelling the session reads.
        params.put_string("animation_chip", c.clip);
        ARAnimationSession* session = node(c.entity)->get_animation_controller()->create_animation_session("model", &params);
        EXPECT_EQ(session != nullptr, c.made);
        if (!session) continue;
        const auto* record = dynamic_cast<const AnimationParam*>(session->get_executor_param());
        ASSERT_NE(record, nullptr);
        // The start frame is 2 from the pod clip on "both" and 0 from the range on "gltf". With an
        // empty clip name this check is skipped.
        if (*c.clip) EXPECT_EQ(record->_start, c.entity == both ? 2 : 0) << "the clip's frames replace the range";
    }
}

TEST_F(AnimationSessionTest, AnUnknownClipFailsTheNodesOwnSessionButItsChildrenStillGroup) {
    Entity* robot = add_box("robot");
    add_pod(robot, "walk");
    Entity* arm = add_box("arm", glm::vec3(0.0f), robot);
    add_pod(arm, "wave");
    Entity* leg = add_box("leg", glm::vec3(0.0f), robot);
    add_pod(leg, "wave");
    add_box("bare", glm::vec3(0.0f), robot);  // no model: no session of its own
    MapData params;
    params.put_string("animation_chip", "wave");
    ARAnimationSession* group = node(robot)->get_animation_controller()->create_animation_session("model", &params);
    ASSERT_NE(group, nullptr);
    // The robot makes a group session whose own executor parameter is null. Children get sessions
    // in the order they were added: "arm", then "leg". "bare" gets none.
    EXPECT_EQ(group->get_executor_param(), nullptr) << "the robot has no clip of that name";
    ASSERT_EQ(group->get_children().size(), 2u);
    EXPECT_EQ(group->get_children()[0]->host_name(), "arm");
    EXPECT_EQ(group->get_children()[1]->host_name(), "leg");
    EXPECT_EQ(group->get_children()[0]->get_parent(), group);
    group->play();
    // Playing the group gives it a non-zero id even though it has no executor of its own.
    EXPECT_NE(group->session_id(), 0u);
    EXPECT_TRUE(group->get_children()[1]->is_started()) << "playing the group plays its children";
}

// Two nodes of one name each hold sessions: neither's destruction may cut off the other's ends.
TEST_F(AnimationSessionTest, EndReportsReachEverySessionOfALiveController) {
    Entity* first = add_box("twin");
    Entity* second = add_box("twin");
    // The two nodes are made by hand and bound to entities of one name. Each node has its own
    // animation controller.
    auto first_node = std::make_unique<ARNode>();
    first_node->bind_entity(first);
    auto second_node = std::make_unique<ARNode>();
    second_node->bind_entity(second);
    const MapData params = translate_params({1, 0, 0}, 100, 1);
    ARAnimationSession* kept = second_node->get_animation_controller()->create_animation_session("rigid", &params);
    first_node->get_animation_controller()->create_animation_session("rigid", &params)->play();
    ASSERT_NE(kept, nullptr);
    kept->play();
    // live_session_count is a static registry count over all controllers, so it compares sessions
    // across both nodes.
    const size_t live = ARAnimationController::live_session_count();
    // Resetting the node deletes its controller while its action is still queued on the entity.
    // The registry must drop only that session.
    first_node.reset();
    EXPECT_EQ(ARAnimationController::live_session_count(), live - 1) << "a deleted session leaves the registry";
    step(first, 60, 6);  // both queue on the first entity of the name, one after the other
    // The kept session still hears its end after the other controller is gone. That end leaves the
    // registry empty.
    EXPECT_TRUE(kept->is_invalidated());
    EXPECT_EQ(ARAnimationController::live_session_count(), 0u);
}

TEST_F(AnimationSessionTest, ThreeRecordsAnswerTheFirstSessionsIdAndIdZeroAddressesNothing) {
    Entity* box = add_box("box");
    ARNode* box_node = node(box);
    TranslateMotionParam translate;
    RotateMotionParam rotate;
    ScaleMotionParam scale;
    const ActionPriorityConfig config;
    // One call queues translate, rotate and scale, each with its own config, which makes three
    // sessions. The returned id is the first session's id.
    const unsigned int id = box_node->play_rigid_anim(translate, rotate, scale, config, config, config);
    const auto& sessions = box_node->get_animation_controller()->get_sessions();
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(id, sessions[0]->session_id()) << "not the sum of the three";
    EXPECT_NE(box_node->get_animation_controller()->find_session(id), nullptr);

    // A play that makes no session answers 0, and 0 must not start a session nobody asked for.
    const MapData params = translate_params({1, 0, 0}, 100, 1);
    // This session is created but never played. It shows whether any call with id 0 starts it.
    ARAnimationSession* waiting = box_node->get_animation_controller()->create_animation_session("rigid", &params);
    // A box without a pod model makes no session, so the call returns 0.
    EXPECT_EQ(box_node->play_pod_animation_all(1.0f, true, 0, 10), 0u) << "no model";
    // Resume, pause and stop with id 0 must leave "waiting" untouched. The check that follows
    // shows it still unstarted.
    box_node->resume_action(0);
    box_node->pause_action(0);
    box_node->stop_action(0);
    EXPECT_FALSE(waiting->is_started());
    EXPECT_EQ(box_node->get_animation_controller()->find_session(0), nullptr);
}

}  // namespace
}  // namespace ae::test
