/*
 * Tests the video executor against the platform bridge. It covers the play request, the per-frame
 * requests for a video frame into the texture, pause, resume and end handling, and how reports
 * reach only the executor they name. Two entities, screen and wall, let a test check that a report
 * for one video leaves the other alone, and frame updates both while they exist. As with music, an
 * end reported by the platform only marks the executor finished; the stop request and the
 * completion follow in the next update pass.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "action_fixture.h"
#include "engine/animation/action_priority_config.h"
#include "engine/animation/media_play_param.h"
#include "engine/animation/play_music_executor.h"
#include "engine/animation/play_video_executor.h"
#include "engine/animation/play_video_param.h"
#include "engine/base/bridge/ar_bridge.h"
#include "support/recording_port.h"

namespace {

using namespace ae;

class VideoTest : public test::ActionTest {
protected:
    void SetUp() override {
        screen = add_entity("screen");
        wall = add_entity("wall");
    }

    uint32_t start_video(uint32_t id, const std::string& node, const std::string& url = "clip.mp4") {
        // The arguments become url, loop 2, is_remote 1, from_time 300 and delay 40. The param's
        // texture_id starts at -1.
        auto param = std::make_unique<PlayVideoParam>(url, 2, 1, 300, 40.0f);
        param->id = id;
        param->action_info.action_type = k_action_video;
        param->action_info.node_name = node;
        auto executor = std::make_unique<PlayVideoExecutor>();
        executor->set_completion_callback(recorder());
        return launch_executor(std::move(executor), std::move(param));
    }
    void report(int type, const std::string& id, const std::string& target, const char* url = nullptr) {
        MapData data;
        data.put_string("id", id);
        data.put_string("target", target);
        if (url) data.put_string("url", url);
        ArBridge::get_instance()->dispatch_message(type, 1, data, -1);
    }
    static int32_t state_of(Entity* entity, uint32_t id) {
        BaseExecutor* e = entity->get_executor(id);
        return e ? e->get_state() : 0;
    }
    void frame(uint32_t ms = 16) {
        advance_clock(ms);
        for (Entity* entity : {screen, wall}) {
            if (entity) entity->get_executors().update(ms);
        }
    }

    test::RecordingPort port;
    Entity* screen = nullptr;
    Entity* wall = nullptr;
};

TEST_F(VideoTest, PlaysWithEveryRequestKeyAndAsksForAFrameEachFrame) {
    // Unlike music, the play request is already sent at launch, even with a 40 ms delay.
    ASSERT_EQ(start_video(61, "screen"), 61u);
    const auto plays = port.of_type(1021);
    ASSERT_EQ(plays.size(), 1u);
    const MapData& request = plays[0].data;
    EXPECT_EQ(request.get_string("id"), "61");
    EXPECT_EQ(request.get_string("url"), "clip.mp4");
    EXPECT_EQ(request.get_string("target"), "screen");
    EXPECT_EQ(request.get_int_or("loop", -9), 2);
    EXPECT_EQ(request.get_int_or("from_time", -9), 300);
    EXPECT_EQ(request.get_int_or("is_remote", -9), 1);
    EXPECT_FLOAT_EQ(request.get_float_or("delay", -9), 40.0f);
    EXPECT_NE(request.get_int_or("texture_id", -1), -1) << "the texture's GL name replaces -1 at run";
    // Video requests carry no media_use_cache key at all.
    EXPECT_EQ(request.get_int("media_use_cache"), nullptr);
    EXPECT_TRUE(port.video_frames.empty());
    // Each update pass sends one frame request, which carries the same texture as the play
    // request.
    frame();
    frame();
    ASSERT_EQ(port.video_frames.size(), 2u);
    const test::VideoFrameRequest& asked = port.video_frames[1];
    EXPECT_EQ(asked.id, "61");
    EXPECT_EQ(asked.texture, request.get_int_or("texture_id", -1));
    EXPECT_EQ(asked.url, "clip.mp4");
    EXPECT_EQ(asked.node, "screen");
}

TEST_F(VideoTest, WithoutAUrlNothingIsPlayedAskedOrStopped) {
    // The launch is still accepted with an empty url, yet the executor never talks to the
    // platform, not even on destruction.
    ASSERT_EQ(start_video(62, "screen", ""), 62u);
    frame();
    EXPECT_TRUE(port.sent.empty());
    EXPECT_TRUE(port.video_frames.empty());
    scene.destroy_entity(screen);
    screen = nullptr;
    EXPECT_TRUE(port.sent.empty()) << "the platform never started this playback";
}

TEST_F(VideoTest, PauseResumeAndThePlatformsEndEachOnce) {
    // Each of the three end types finishes the executor. The type also serves as the id, so every
    // round uses a fresh one. Pause and resume send 1023 and 1025, and the stop 1027 goes out once
    // on the next pass, even after a second end report.
    for (int end : {1028, 1029, 1030}) {
        SCOPED_TRACE(end);
        port.sent.clear();
        completions.clear();
        const uint32_t id = uint32_t(end);
        ASSERT_EQ(start_video(id, "screen"), id);
        screen->pause_executor(id);
        screen->resume_executor(id);
        report(end, std::to_string(id), "screen");
        EXPECT_EQ(state_of(screen, id), BaseExecutor::k_finished);
        EXPECT_TRUE(completions.empty());
        frame();
        report(end, std::to_string(id), "screen");
        frame();
        EXPECT_EQ(port.types(), (std::vector<int>{1021, 1023, 1025, 1027}));
        EXPECT_EQ(completions, std::vector<std::string>{std::to_string(id) + ":0"});
    }
}

// Each executor's handler hears every report; only the one named by "id" and "target" acts.
TEST_F(VideoTest, ReportsReachOnlyTheVideoTheyName) {
    ASSERT_EQ(start_video(63, "screen"), 63u);
    ASSERT_EQ(start_video(64, "wall"), 64u);
    auto music = std::make_unique<MediaPlayParam>("song.mp3", 0, 0, 0, 0, 0.0f);
    music->id = 65;
    music->action_info.action_type = k_action_music;
    music->action_info.node_name = "wall";
    ASSERT_EQ(launch_executor(std::make_unique<PlayMusicExecutor>(), std::move(music)), 65u);
    port.video_frames.clear();
    // Mismatched reports: the right id with the wrong target, a right id on the wrong entity, a
    // music executor's id, an id with a trailing character, a music end type, and a source change
    // whose url is empty.
    report(1028, "63", "wall");
    report(1028, "64", "screen");
    report(1028, "65", "wall");
    report(1028, "63x", "screen");
    report(1008, "63", "screen");
    report(1022, "63", "screen", "");
    EXPECT_EQ(state_of(screen, 63), BaseExecutor::k_running);
    EXPECT_EQ(state_of(wall, 64), BaseExecutor::k_running);
    EXPECT_EQ(state_of(wall, 65), BaseExecutor::k_running);
    EXPECT_TRUE(port.video_frames.empty()) << "a source change without a url changes nothing";

    // A source change with a url sends a frame request with the new url at once, before any update
    // pass.
    report(1026, "64", "wall", "other.mp4");
    ASSERT_EQ(port.video_frames.size(), 1u);
    EXPECT_EQ(port.video_frames[0].url, "other.mp4");
    EXPECT_EQ(port.video_frames[0].node, "wall");

    MapData info;
    MapData inner;
    inner.put_int("duration", 9000);
    info.put_string("id", "64");
    info.put_string("target", "wall");
    info.put_map_data("msg_data", inner);
    // The nested msg_data of a 1031 report goes only into the named executor's play info, so
    // executor 63 keeps an empty one.
    ArBridge::get_instance()->dispatch_message(1031, 2, info, -1);
    EXPECT_EQ(static_cast<PlayVideoExecutor*>(wall->get_executor(64))->get_play_info().get_int_or("duration", 0),
              9000);
    EXPECT_TRUE(static_cast<PlayVideoExecutor*>(screen->get_executor(63))->get_play_info().get_size() == 0);

    report(1029, "64", "wall");
    EXPECT_EQ(state_of(wall, 64), BaseExecutor::k_finished);
    EXPECT_EQ(state_of(screen, 63), BaseExecutor::k_running);
}

// The entity goes with its video: no completion callback, the platform still stops, and only that
// executor's handler leaves the hub.
TEST_F(VideoTest, DestroyingTheEntityStopsThePlaybackAndKeepsOtherHandlers) {
    ASSERT_EQ(start_video(66, "screen"), 66u);
    ASSERT_EQ(start_video(67, "wall"), 67u);
    scene.destroy_entity(screen);
    screen = nullptr;
    // Both plays are sent, then one stop, for executor 66 only; executor 67 keeps playing.
    EXPECT_EQ(port.types(), (std::vector<int>{1021, 1021, 1027}));
    EXPECT_EQ(port.of_type(1027)[0].data.get_string("id"), "66");
    EXPECT_TRUE(completions.empty());
    // The report for the destroyed executor reaches nothing, while the wall executor's handler
    // still finishes 67.
    report(1028, "66", "screen");
    report(1028, "67", "wall");
    EXPECT_EQ(state_of(wall, 67), BaseExecutor::k_finished);
}

TEST(VideoParamTest, NegativeDelaysCountAsNone) {
    EXPECT_FLOAT_EQ(PlayVideoParam("a", 0, 0, 0, -20.0f).delay, 0.0f);
    EXPECT_EQ(PlayVideoParam("a", 0, 0, 0, 20.0f).texture_id, -1);
}

}  // namespace
