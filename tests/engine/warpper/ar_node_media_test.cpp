// The node's play and action operations: the maps they send and what a gone entity answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/animation/action_priority_config.h"
#include "engine/animation/animation_param.h"
#include "engine/animation/motion_params.h"
#include "engine/animation/rigid_animation_param.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/frame_renderer_param.h"
#include "engine/system/world/pod_render_component.h"
#include "session_fixture.h"
#include "support/engine_state.h"
#include "support/recording_port.h"

namespace ae::test {
namespace {

// Each test gets a box entity, its node, and a RecordingPort whose sent list holds the messages
// sent to the platform. The fields are initialised in declaration order, so box must stay above
// box_node, which is made from it.
class NodeMediaTest : public SessionTest {
protected:
    // Finds the session for an action id in the node's animation controller and returns the
    // MotionParam of its RigidAnimationParam record. It returns null when no session has that id
    // or its param is of another kind, so callers assert before reading it.
    const MotionParam* motion_of(unsigned int id) {
        ARAnimationSession* session = box_node->get_animation_controller()->find_session(id);
        auto* record = session ? dynamic_cast<const RigidAnimationParam*>(session->get_executor_param()) : nullptr;
        return record ? &record->motion->get_motion_param() : nullptr;
    }

    RecordingPort port;
    Entity* box = add_box("box");
    ARNode* box_node = node(box);
};

// Each case sets repeat count, interpolater type and repeat mode on a translate record, plays it
// with a fixed priority config, and reads back the motion settings the session holds. As the table
// shows, a repeat of 0 becomes 1 while 3 and -1 pass unchanged. Interpolater 1 arrives as 1 and
// interpolaters 2 and 0 arrive as 0. Repeat mode 0 stays 0 while modes 3 and 1 arrive as 1.
TEST_F(NodeMediaTest, MotionRecordsBecomeMotionSettings) {
    struct Case {
        int repeat;
        int interpolater;
        int repeat_mode;
        int sent_repeat;
        int interpolation;
        int mode;
    };
    // The first three fields are what the record is given; the last three are what the session's
    // motion is expected to carry.
    const Case cases[] = {{0, 2, 3, 1, 0, 1}, {0, 1, 0, 1, 1, 0}, {3, 0, 1, 3, 0, 1}, {-1, 1, 0, -1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        TranslateMotionParam translate;
        translate._repeat_max_count = c.repeat;
        translate._interpolater_type = c.interpolater;
        translate._repeat_mode = c.repeat_mode;
        translate._dst_xyz = "1,0,0";
        ActionPriorityConfig config;
        config.forward_logic = k_cancel_all_forward;
        config.backward_logic = k_cannot_be_canceled;
        // play_rigid_anim takes the record by reference and writes the adjusted repeat count back
        // into it, which the first check reads.
        const unsigned int id = box_node->play_rigid_anim(translate, config);
        const MotionParam* motion = motion_of(id);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(translate._repeat_max_count, c.sent_repeat) << "0 is written back as 1";
        EXPECT_EQ(motion->repeat_count, c.sent_repeat);
        EXPECT_EQ(motion->interpolation_type, c.interpolation);
        EXPECT_EQ(motion->repeat_mode, c.mode);
        EXPECT_EQ(motion->action_info.forward_logic, k_cancel_all_forward);
        EXPECT_EQ(motion->action_info.backward_logic, k_cannot_be_canceled);
        EXPECT_EQ(motion->action_info.action_type, k_action_translate);
        // Each case's action is stopped and the box stepped before the next case plays on a new
        // id.
        box_node->stop_action(id);
        step(box, 10, 2);
    }
    // Rotate and scale records played with a default config get their own action types; only the
    // type is checked for them.
    RotateMotionParam rotate;
    rotate._axis_xyz = "0,1,0";
    rotate._target_degree = 90.0f;
    const MotionParam* turn = motion_of(box_node->play_rigid_anim(rotate, ActionPriorityConfig()));
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->action_info.action_type, k_action_rotate);
    ScaleMotionParam scale;
    scale._dst_xyz = "2,2,2";
    const MotionParam* grow = motion_of(box_node->play_rigid_anim(scale, ActionPriorityConfig()));
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->action_info.action_type, k_action_scale);
}

// A frame animation plays on a box that has a frame picture component. Model plays are then tried
// on a pod component that has one clip, named walk.
TEST_F(NodeMediaTest, FrameAnimationAndModelPlaysSendTheirCounts) {
    box->add_component(COMPONENT_FRAME_PICTURE);
    const unsigned int frames = box_node->play_frame_animation(0, 0.5f);
    ASSERT_NE(frames, 0u);
    // This dereferences the session found for frames directly, which is safe only because the
    // nonzero id was asserted first.
    const auto* sequence =
        dynamic_cast<const FrameRendererParam*>(box_node->get_media_controller()->find_session(frames)->get_executor_param());
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->repeat_count, 1) << "0 becomes 1";
    EXPECT_EQ(sequence->action_info.start_delay, 0u) << "0.5 ms truncates to 0";
    EXPECT_EQ(sequence->get_name(), "place_holder");

    auto* pod = static_cast<PodRenderComponent*>(box->add_component(COMPONENT_POD_RENDER));
    pod->set_clips({NodeAnimationClip{"walk", 2, 8}});
    // This is a reference to the controller's live list, so each check in the loop sees every
    // session made so far. The expected counts build up across the cases: 1, 2, 3, 3, 3, 4.
    const auto& sessions = box_node->get_animation_controller()->get_sessions();
    struct Case {
        const char* name;
        std::function<int()> play;
        int result;  // -1 refused
        size_t sessions;
    };
    // The name "fly" is not one of the component's clips. The range record gives start 1 and end 5
    // without a name.
    AnimationParam missing;
    missing._name = "fly";
    AnimationParam range;
    range._start = 1;
    range._end = 5;
    // The model has no frames loaded, so every executor is refused and the plays answer 0; what
    // counts is whether a session was made.
    const Case cases[] = {
        {"loop", [&] { return int(box_node->play_pod_animation_all(1.0f, true, 0, 100)); }, 0, 1},
        {"count", [&] { return int(box_node->play_pod_animation_all(2.0f, 3, 0, 100)); }, 0, 2},
        {"clip", [&] { return int(box_node->play_pod_animation_all(1.0f, 2, std::string("walk"))); }, 0, 3},
        {"unknown clip", [&] { return int(box_node->play_pod_animation_all(1.0f, 2, std::string("fly"))); }, 0, 3},
        {"missing clip", [&] { return box_node->play_pod_animation_all(missing, ActionPriorityConfig()); }, -1, 3},
        {"range", [&] { return box_node->play_pod_animation_all(range, ActionPriorityConfig()); }, 0, 4},
    };
    // The string play of the unknown clip "fly" still answers 0 but adds no session. The record
    // play of "fly" answers -1 and also adds none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.play(), c.result);
        EXPECT_EQ(sessions.size(), c.sessions);
        if (!sessions.empty()) EXPECT_EQ(sessions.back()->get_animation_type(), "model");
    }
    // The counts as the record takes them, before a play hands the record over.
    for (int count : {0, -2, 1, 4}) {
        MapData params;
        params.put_int("repeat_count", count);
        ARAnimationSession* session = box_node->get_animation_controller()->create_animation_session("model", &params);
        ASSERT_NE(session, nullptr);
        const auto* record = dynamic_cast<const AnimationParam*>(session->get_executor_param());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->_repeat_count, count < 1 ? -1 : count) << "below one plays without end";
    }
}

// A motion lives in the animation controller and an audio in the media controller. The node's
// pause, resume and stop calls find either one by its id alone.
TEST_F(NodeMediaTest, ActionsAreControlledByIdInEitherController) {
    load_vm();
    // The script collects "result:id" strings in done each time on_done is called.
    ASSERT_TRUE(run("done = {} function on_done(result, id) done[#done + 1] = result .. ':' .. id end"));
    TranslateMotionParam translate;
    translate._dst_xyz = "1,0,0";
    translate._duration = 100;
    const unsigned int motion = box_node->play_rigid_anim(translate, ActionPriorityConfig());
    const unsigned int audio = box_node->play_audio("a.mp3", 1, 0.0f, 1, 0);
    ASSERT_NE(motion, 0u);
    ASSERT_NE(audio, 0u);
    // Only the motion gets the completion handler, so the entries in done come from it alone.
    box_node->set_action_completion_handler(motion, handle("on_done"));
    box_node->pause_action(motion);
    box_node->pause_action(audio);
    box_node->pause_action(motion + audio + 100);  // nobody's: nothing
    EXPECT_TRUE(box_node->get_animation_controller()->find_session(motion)->is_paused());
    EXPECT_TRUE(box_node->get_media_controller()->find_session(audio)->is_paused());
    // The motion's 100 duration would end during these steps if it ran, so an empty done shows the
    // pause held.
    step(box, 60, 3);
    EXPECT_EQ(global("#done"), "0") << "paused";
    // After the resume, the next steps finish the motion, and on_done gets result 0 and the
    // motion's id.
    box_node->resume_action(motion);
    step(box, 60, 4);
    EXPECT_EQ(global("done[1]"), "0:" + std::to_string(motion));
    // The stopped audio's session stays in the media controller's list, marked invalidated, and
    // the check reads it at index 0.
    box_node->stop_action(audio);
    step(box, 10, 2);
    EXPECT_TRUE(box_node->get_media_controller()->get_sessions()[0]->is_invalidated());
}

// Once a node's entity is destroyed, every play and getter answers 0 and the control calls return
// without effect. No session is made in either controller and nothing is sent to the platform.
TEST_F(NodeMediaTest, AGoneEntityAnswersNeutrallyAndMakesNothing) {
    ARNode* gone = node(add_box("gone"));
    ASSERT_TRUE(scene.destroy_entity(gone->get_entity() ? gone->get_entity() : nullptr));
    ASSERT_EQ(gone->get_entity(), nullptr);
    TranslateMotionParam translate;
    RotateMotionParam rotate;
    ScaleMotionParam scale;
    AnimationParam clip;
    const ActionPriorityConfig config;
    // Messages from the setup are cleared, so only the calls below can fill the port.
    port.sent.clear();
    // Each call is cast to int so that one comparison with 0 covers them all, including the
    // texture id and the summed sizes of the audio and video play info.
    const std::function<int()> plays[] = {
        [&] { return int(gone->play_audio("a.mp3", 1, 0.0f, 1, 0)); },
        [&] { return int(gone->play_texture_video("v.mp4", 1, 0.0f, 1, 0)); },
        [&] { return int(gone->play_frame_animation(1, 0.0f)); },
        [&] { return int(gone->play_rigid_anim(translate, config)); },
        [&] { return int(gone->play_rigid_anim(translate, rotate, scale, config, config, config)); },
        [&] { return int(gone->play_pod_animation_all(1.0f, true, 0, 10)); },
        [&] { return int(gone->play_pod_animation_all(1.0f, 1, std::string("walk"))); },
        [&] { return gone->play_pod_animation_all(clip, config); },
        [&] { return gone->get_texture_id("uWebViewTexture"); },
        [&] { return gone->get_audio_play_info(1).get_size() + gone->get_video_play_info(1).get_size(); },
    };
    for (const auto& play : plays) EXPECT_EQ(play(), 0);
    // This call still answers true on a node whose entity is gone.
    EXPECT_TRUE(gone->update_webview_texture(3));
    gone->replace_texture("a.png", "");
    gone->replace_texture_with_id(5);
    gone->refresh_texture("video_texture");
    gone->pause_action(1);
    gone->resume_action(1);
    gone->stop_action(1);
    gone->set_action_completion_handler(1, 2);
    EXPECT_TRUE(gone->get_animation_controller()->get_sessions().empty());
    EXPECT_TRUE(gone->get_media_controller()->get_sessions().empty());
    EXPECT_EQ(gone->get_media_controller()->get_name(), "");
    // The record passed to play_rigid_anim keeps its repeat count of 0, unlike on a live node,
    // where a 0 is written back as 1.
    EXPECT_EQ(translate._repeat_max_count, 0) << "the record is left alone";
    EXPECT_TRUE(port.sent.empty());
}

// A video play is refused with 0 and a warning in two cases: when the path is empty, and when the
// entity has no name. Neither refusal adds a media session.
TEST_F(NodeMediaTest, VideoNeedsAPathAndANamedEntity) {
    // Warnings must be enabled for LogCapture to see the two messages.
    enable_log_levels({LEVEL_WARN});
    LogCapture log;
    EXPECT_EQ(box_node->play_texture_video("", 1, 0.0f, 0, 0), 0u);
    EXPECT_TRUE(log.contains("empty video path on Entity :box"));
    ARNode* nameless = node(add_box(""));
    EXPECT_EQ(nameless->play_texture_video("v.mp4", 1, 0.0f, 0, 0), 0u);
    EXPECT_TRUE(log.contains("empty entity name"));
    EXPECT_TRUE(box_node->get_media_controller()->get_sessions().empty());
}

}  // namespace
}  // namespace ae::test
