// Media and animation sessions as case scripts meet them: a node's controllers, the sessions they
// make, how a session's id and state follow its executor, and scripts that keep sessions and
// controllers past their life or make sessions without end.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include <string>

#include "engine/base/utils/clock.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/transform_component.h"
#include "engine/warpper/ar_base_action_session.h"
#include "engine/warpper/session_capacity.h"
#include "scene_script_fixture.h"

namespace ae::test {
namespace {

// A node "speaker" in the current scene, its nodes and controllers as the globals speaker, media
// and anim, and a clock the test steps along with the node's action queue.
class SessionBindings : public SceneScriptTest {
protected:
    // The wall clock is switched to s_now before the base set-up runs. The engine's clock
    // therefore starts at 1000 and moves only when step() moves it.
    void SetUp() override {
        s_now = 1000;
        set_wall_clock_source([] { return s_now; });
        SceneScriptTest::SetUp();
        host.scene = scene;
        // pack returns its argument count first, then the arguments. results() uses it to tell a
        // trailing nil or empty string from a missing result, which the length of a Lua table
        // holding nils cannot show.
        ASSERT_TRUE(run("function pack(...) return select('#', ...), ... end"));
        use_new_speaker("speaker");
    }
    // The base tear-down runs while the test clock is still installed; the clock source is reset
    // only afterwards.
    void TearDown() override {
        SceneScriptTest::TearDown();
        set_wall_clock_source(nullptr);
    }

    // Adds a box named name with a transform component and rebinds the Lua globals speaker, media
    // and anim to that node and its two controllers. A later call replaces what the earlier
    // globals pointed at. An ASSERT failing here returns only from this helper.
    void use_new_speaker(const std::string& name) {
        speaker = add_box(name.c_str(), glm::vec3(0.0f));
        speaker->add_component(COMPONENT_TRANSFORM);
        ASSERT_TRUE(run("speaker = scene:node_with_name('" + name + "')\n"
                        "media = speaker:get_media_controller()\n"
                        "anim = speaker:get_animation_controller()"));
    }

    // Each frame moves the fake clock and the node's executors by the same ms, so sessions see
    // time pass on both. For example, step(25, 8) moves both by 200 ms.
    void step(uint32_t ms, int frames) {
        for (int i = 0; i < frames; ++i) {
            s_now += ms;
            speaker->get_executors().update(ms);
        }
    }

    // The result count and results of a Lua call, as "n:first,second,...".
    std::string results(const std::string& call) {
        // r[1] holds the count and r[2] to r[count + 1] hold the results. Each result goes through
        // tostring, so nil prints as "nil" and an empty string prints as nothing. For example,
        // three results nil, 'audio', '' become "3:nil,audio,".
        if (!run("r = {pack(" + call + ")}")) return "<did not run>";
        std::string text = global("r[1]") + ":";
        for (int i = 2; i <= std::stoi(global("r[1]")) + 1; ++i)
            text += (i > 2 ? "," : "") + global(("tostring(r[" + std::to_string(i) + "])").c_str());
        return text;
    }

    // The session a global holds.
    ARBaseActionSession* session_global(const char* name) {
        // tolua_tousertype gives the nullptr default when the global is not a usertype. The pop
        // leaves the Lua stack as it was.
        lua_getglobal(state(), name);
        auto* session = static_cast<ARBaseActionSession*>(tolua_tousertype(state(), -1, nullptr));
        lua_pop(state(), 1);
        return session;
    }

    // The entity behind the node that the speaker, media and anim globals currently refer to.
    Entity* speaker = nullptr;

private:
    // The lambda handed to set_wall_clock_source captures nothing, so the time lives in a static
    // that it can still reach.
    static inline uint64_t s_now = 0;
};

// The id is 0 before play. After play it names an executor on the node. Once the run ends,
// session_id() drops back to 0 while the session_id property keeps the played id, and the state
// handler reference is spent.
TEST_F(SessionBindings, ASessionIdFollowsPlayAndEnd) {
    struct Case {
        const char* name;
        const char* make;
        const char* ender;
    };
    // One run ends by itself, the other is stopped; both end through the node's action queue.
    const Case cases[] = {
        {"rigid", "anim:create_animation_session('rigid', {rigid_anim_type = 'translate', duration = 100})", ""},
        {"audio", "media:create_media_session('audio', 'a.mp3', {})", "s:stop()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ender is empty for the rigid case, so that script ends with play and the 100 ms
        // duration ends the run. The audio case stops itself instead.
        ASSERT_TRUE(run(std::string("s = ") + c.make + "\n"
                        "s:set_state_handler(function(id, status) end)\n"
                        "before = s:session_id()\n"
                        "s:play()\n"
                        "played = s:session_id()\n" +
                        c.ender));
        const ARBaseActionSession* session = session_global("s");
        ASSERT_NE(session, nullptr);
        // A registered handler shows as a positive reference; -1 means none is held.
        EXPECT_GT(session->get_state_handler(), 0);
        EXPECT_EQ(global("before"), "0");
        const unsigned int played = unsigned(std::stoul(global("played")));
        ASSERT_NE(played, 0u);
        EXPECT_NE(speaker->get_executor(played), nullptr) << "the id the node's queue runs it under";
        EXPECT_EQ(global("s:is_invalidated()"), "false");
        // 200 ms of updates: twice the rigid duration, and enough frames for the stopped audio to
        // be taken off the queue.
        step(25, 8);
        EXPECT_EQ(global("s:is_invalidated()"), "true");
        EXPECT_EQ(global("s:session_id()"), "0");
        EXPECT_EQ(global("s:get_property_int('session_id')"), std::to_string(played)) << "the property keeps it";
        EXPECT_EQ(session->get_state_handler(), -1) << "spent with the end";
        EXPECT_EQ(global("s:host_name()"), "speaker");
    }
}

// A refused create still returns nil followed by its own arguments: three results for media, two
// for animation. The exact line count also checks the refusals that log nothing, such as 'alpha',
// an unknown rigid_anim_type and 'model'.
TEST_F(SessionBindings, WhatMakesNoSession) {
    struct Case {
        const char* call;
        const char* results;
        const char* line;  // the refusal's log line, or null for none
        size_t lines;
    };
    const Case cases[] = {
        {"media:create_media_session('audio', '', {})", "3:nil,audio,", "media path can not be empty", 1},
        {"media:create_media_session('Audio', 'a.mp3', {})", "3:nil,Audio,a.mp3", "wrong media type: Audio", 1},
        // The conversion's line, then the controller's.
        {"media:create_media_session('audio', 'a.mp3', 5)", "3:nil,audio,a.mp3", "is not a table", 2},
        {"anim:create_animation_session('alpha', {})", "2:nil,alpha", nullptr, 0},
        {"anim:create_animation_session('Rigid', {})", "2:nil,Rigid", "wrong animation type: Rigid", 1},
        {"anim:create_animation_session('rigid', {rigid_anim_type = 'wobble'})", "2:nil,rigid", nullptr, 0},
        {"anim:create_animation_session('model', {})", "2:nil,model", nullptr, 0},
        // A controller a script makes has no node behind it.
        {"ae.ARAnimationController():create_animation_session('model', {})", "2:nil,model", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh capture per case keeps earlier cases' lines out of the count.
        LogCapture log;
        EXPECT_EQ(results(c.call), c.results);
        if (c.line) EXPECT_EQ(log.matching(c.line).size(), 1u);
        EXPECT_EQ(log.lines().size(), c.lines);
    }
    // A successful create keeps the same shape as a refusal, with the session userdata in place of
    // nil and the arguments echoed after it.
    EXPECT_EQ(results("media:create_media_session('audio', 'a.mp3', {})").substr(0, 2), "3:");
    EXPECT_EQ(global("r[3]"), "audio");
    EXPECT_EQ(global("r[4]"), "a.mp3");
    EXPECT_EQ(global("type(r[2])"), "userdata");
    // A session from a controller made by a script has no node, so its host name is empty.
    EXPECT_EQ(global("ae.ARMediaController():create_media_session('audio', 'a.mp3', {}):host_name()"), "");
}

// Passing 5 as the handler registers nothing (-1). Ending the session then produces no log line,
// so no call on the non-function is attempted.
TEST_F(SessionBindings, AStateHandlerThatIsNoFunctionIsNeverCalled) {
    ASSERT_TRUE(run("s = media:create_media_session('audio', 'a.mp3', {})\n"
                    "s:set_state_handler(5)\n"
                    "s:play()\n"
                    "s:stop()"));
    ASSERT_NE(session_global("s"), nullptr);
    EXPECT_EQ(session_global("s")->get_state_handler(), -1);
    LogCapture log;
    step(16, 2);
    EXPECT_EQ(global("s:is_invalidated()"), "true");
    EXPECT_TRUE(log.lines().empty());
}

// The jump frame is a number within start_number..end_number. Frame 3 shows frame 3 in 0..10, but
// with 5..10 it lies below the range and nothing is shown.
TEST_F(SessionBindings, JumpMovesAnImageSequenceWithinItsNumbers) {
    auto* picture = static_cast<FramePictureComponent*>(speaker->add_component(COMPONENT_FRAME_PICTURE));
    struct Case {
        int start;
        int end;
        const char* frame;
        int shown;
    };
    // A negative frame is no frame of any sequence (not frame 0).
    const Case cases[] = {{0, 10, "3", 3}, {5, 10, "3", -1}, {0, 10, "-1", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " jump " + c.frame);
        ASSERT_TRUE(run("s = media:create_media_session('image_sequence', 'res/fire.png', {start_number = " +
                        std::to_string(c.start) + ", end_number = " + std::to_string(c.end) + "})\ns:play()"));
        // Reset before each jump, so -1 afterwards means this jump showed nothing.
        picture->last_shown = -1;
        ASSERT_TRUE(run(std::string("s:jump(") + c.frame + ")"));
        EXPECT_EQ(picture->last_shown, c.shown);
        // Stopping and stepping ends the session, so each case starts without a running sequence
        // on the node.
        ASSERT_TRUE(run("s:stop()"));
        step(16, 2);
    }
}

// Sessions go with their controller, a node's controllers with their node; a script that keeps
// one meets the self error (also through the key-value functions), never freed memory.
TEST_F(SessionBindings, KeptSessionsAndControllersAreCutOff) {
    struct Case {
        const char* name;
        const char* setup;
        const char* use;
        const char* refused;
    };
    const Case cases[] = {
        {"deleted controller",
         "c = ae.ARMediaController:new()\nkept = c:create_media_session('audio', 'a.mp3', {})\nc:delete()",
         "kept:play()", "invalid 'self' in function 'play'"},
        {"collected controller",
         "c = ae.ARAnimationController()\n"
         "kept = c:create_animation_session('rigid', {rigid_anim_type = 'scale'})\nc = nil\ncollectgarbage()",
         "kept:stop()", "invalid 'self' in function 'stop'"},
        {"key-value read", "c = ae.ARMediaController:new()\nkept = c:create_media_session('audio', 'a.mp3', {})\n"
                           "c:delete()",
         "kept:get_property_int('session_id')", "invalid 'self' in function 'get_property_int'"},
        {"removed node's controller", "kept = media\nscene:remove_node_by_name(speaker:get_name())",
         "kept:create_media_session('audio', 'a.mp3', {})", "invalid 'self' in function 'create_media_session'"},
        {"removed node's session",
         "kept = anim:create_animation_session('rigid', {rigid_anim_type = 'translate'})\n"
         "scene:remove_node_by_name(speaker:get_name())",
         "kept:session_id()", "invalid 'self' in function 'session_id'"},
        {"delete of a node's controller", "kept = media", "kept:delete()", "delete refused"},
        {"a node as the controller", "kept = speaker",
         "ae.ARMediaController.create_media_session(kept, 'audio', 'a.mp3', {})",
         "|argument type:ae::ARMediaController|argument #1|"},
    };
    // Each case uses a fresh node (speaker1, speaker2, ...) because some cases remove their node
    // and others keep its controllers.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_new_speaker("speaker" + std::to_string(++made));
        ASSERT_TRUE(run(c.setup));
        // Applies the removals queued by the setup script, so the removed-node cases run against a
        // node that is really gone.
        scene->flush_pending_removals();
        LogCapture log;
        // run must succeed: a refusal is logged, not raised as a Lua error. The second use must be
        // refused the same way, which makes two matching lines.
        ASSERT_TRUE(run(c.use));
        ASSERT_TRUE(run(c.use)) << "and again, once cut off";
        EXPECT_EQ(log.matching(c.refused).size(), 2u);
    }
}

// Both deletes are refused. Afterwards the media controller still makes sessions, and the node
// still hands out a controller equal to the kept media global.
TEST_F(SessionBindings, TheNodesControllersStayUsableAfterARefusedDelete) {
    LogCapture log;
    ASSERT_TRUE(run("media:delete()\nanim:delete()\n"
                    "s = media:create_media_session('audio', 'a.mp3', {})\n"
                    "same = speaker:get_media_controller() == media"));
    EXPECT_EQ(log.matching("delete refused").size(), 2u);
    EXPECT_EQ(global("type(s)"), "userdata");
    EXPECT_EQ(global("same"), "true");
}

// A script making sessions without end on one node meets the cap, said once; ended sessions make
// room again.
TEST_F(SessionBindings, SessionsWithoutEndStopAtTheCap) {
    // A million creates on one controller. Only k_max_sessions_per_controller succeed, and the
    // cap's message is logged only on the first refusal. The ten animation sessions count against
    // a separate controller.
    LogCapture log;
    ASSERT_TRUE(run("made = 0\n"
                    "for i = 1, 1000000 do\n"
                    "  if media:create_media_session('audio', 'a.mp3', {}) then made = made + 1 end\n"
                    "end\n"
                    "for i = 1, 10 do anim:create_animation_session('rigid', {rigid_anim_type = 'scale'}) end"));
    EXPECT_EQ(global("made"), std::to_string(k_max_sessions_per_controller));
    EXPECT_EQ(log.matching("no more are made").size(), 1u);
    ARNode* node = scene->node_with_name("speaker");
    EXPECT_EQ(node->get_media_controller()->get_sessions().size(), k_max_sessions_per_controller);
    EXPECT_EQ(node->get_animation_controller()->get_sessions().size(), 10u) << "each controller has its own";

    // At the cap a create returns nil. Playing and stopping the oldest session, then stepping two
    // frames, ends it and frees one slot. The message count stays at 1 because the next create
    // succeeds.
    ASSERT_TRUE(run("first = media:create_media_session('audio', 'a.mp3', {})"));
    EXPECT_EQ(global("first"), "nil");
    node->get_media_controller()->get_sessions().front()->play();
    node->get_media_controller()->get_sessions().front()->stop();
    step(16, 2);
    ASSERT_TRUE(run("again = media:create_media_session('audio', 'a.mp3', {})"));
    EXPECT_EQ(global("type(again)"), "userdata") << "the ended session made room";
    EXPECT_EQ(log.matching("no more are made").size(), 1u);
}

}  // namespace
}  // namespace ae::test
