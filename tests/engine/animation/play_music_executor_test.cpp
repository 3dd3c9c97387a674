/*
 * Tests the music executor against the platform bridge. It sends a play request once its delay has
 * passed and forwards pause, resume, reset and stop. It acts only on reports whose id and target
 * name it. Requests the executor sends are read back from the recording port by message type, and
 * reports are pushed through the bridge hub as the platform would send them. A finish reported by
 * the platform only marks the executor finished; the stop request and the completion callback
 * follow in the next update pass.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "action_fixture.h"
#include "engine/animation/action_priority_config.h"
#include "engine/animation/media_play_param.h"
#include "engine/animation/play_music_executor.h"
#include "engine/animation/rigid_animation_executor.h"
#include "engine/animation/rigid_animation_param.h"
#include "engine/animation/fade_motion.h"
#include "engine/base/bridge/ar_bridge.h"
#include "support/recording_port.h"

namespace {

using namespace ae;

class MusicTest : public test::ActionTest {
protected:
    void SetUp() override { speaker = add_entity("speaker"); }

    uint32_t start_music(uint32_t id, float delay, const std::string& node = "speaker") {
        // The arguments become the request's url, loop 1, is_remote 0, from_time 250,
        // media_use_cache 1 and delay, as the first test checks key by key.
        auto param = std::make_unique<MediaPlayParam>("song.mp3", 1, 0, 250, 1, delay);
        param->id = id;
        param->action_info.action_type = k_action_music;
        param->action_info.node_name = node;
        auto executor = std::make_unique<PlayMusicExecutor>();
        executor->set_completion_callback(recorder());
        return launch_executor(std::move(executor), std::move(param));
    }
    void report(int type, const std::string& id, const std::string& target = "speaker") {
        MapData data;
        data.put_string("id", id);
        data.put_string("target", target);
        ArBridge::get_instance()->dispatch_message(type, 1, data, -1);
    }
    int32_t state_of(uint32_t id) const {
        BaseExecutor* e = speaker->get_executor(id);
        return e ? e->get_state() : 0;
    }
    // Moves the fixture clock and the entity's executors forward by the same number of ms, as one
    // real frame would.
    void frame(uint32_t ms) {
        advance_clock(ms);
        speaker->get_executors().update(ms);
    }

    test::RecordingPort port;
    Entity* speaker = nullptr;
};

TEST_F(MusicTest, PlaysAfterItsDelayWithEveryRequestKey) {
    ASSERT_EQ(start_music(41, 500.0f), 41u);
    EXPECT_TRUE(port.sent.empty());
    // 499 ms is one short of the 500 ms delay, so the play request goes out only with the
    // following 1 ms.
    frame(499);
    EXPECT_TRUE(port.of_type(1001).empty());
    frame(1);
    const auto plays = port.of_type(1001);
    ASSERT_EQ(plays.size(), 1u);
    const MapData& request = plays[0].data;
    EXPECT_EQ(request.get_string("id"), "41");
    EXPECT_EQ(request.get_string("url"), "song.mp3");
    EXPECT_EQ(request.get_string("target"), "speaker");
    EXPECT_EQ(request.get_int_or("loop", -9), 1);
    EXPECT_EQ(request.get_int_or("from_time", -9), 250);
    EXPECT_EQ(request.get_int_or("is_remote", -9), 0);
    EXPECT_EQ(request.get_int_or("media_use_cache", -9), 1);
    EXPECT_FLOAT_EQ(request.get_float_or("delay", -9), 500.0f);
}

TEST_F(MusicTest, NegativeDelaysPlayAtOnce) {
    ASSERT_EQ(start_music(42, -300.0f), 42u);
    EXPECT_EQ(port.of_type(1001).size(), 1u);
    EXPECT_FLOAT_EQ(port.of_type(1001)[0].data.get_float_or("delay", -9), 0.0f);
}

TEST_F(MusicTest, PausingWhileWaitingTellsThePlatformButKeepsWaiting) {
    ASSERT_EQ(start_music(43, 500.0f), 43u);
    speaker->pause_executor(43);
    EXPECT_EQ(port.types(), std::vector<int>{1003});
    EXPECT_EQ(state_of(43), BaseExecutor::k_waiting);
    speaker->resume_executor(43);
    EXPECT_EQ(port.types(), (std::vector<int>{1003, 1005}));
    EXPECT_EQ(state_of(43), BaseExecutor::k_waiting);
}

TEST_F(MusicTest, ThePlatformsEndFinishesAndTheNextPassStopsOnce) {
    ASSERT_EQ(start_music(44, 0.0f), 44u);
    report(1008, "44");
    EXPECT_EQ(state_of(44), BaseExecutor::k_finished);
    EXPECT_TRUE(completions.empty());
    frame(16);
    EXPECT_EQ(port.types(), (std::vector<int>{1001, 1007}));
    EXPECT_EQ(completions, std::vector<std::string>{"44:0"});
    // A second end report for a finished executor neither repeats the callback nor sends another
    // stop.
    report(1008, "44");
    frame(16);
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(port.of_type(1007).size(), 1u);
}

TEST_F(MusicTest, ReportsThatNameNoLiveMusicChangeNothing) {
    ASSERT_EQ(start_music(45, 0.0f), 45u);
    auto motion = std::make_unique<FadeMotion>(1.0f, 0.0f);
    motion->get_motion_param().action_info = {k_action_fade, 0, 0, 0, "speaker", 0};
    auto param = std::make_unique<RigidAnimationParam>(std::move(motion));
    param->id = 46;
    ASSERT_EQ(launch_executor(std::make_unique<RigidAnimationExecutor>(), std::move(param)), 46u);
    // None of these strings names executor 45. Leading or trailing characters and a sign are
    // rejected. 4294967341 is 2^32 + 45 and would match only if the parse wrapped, and 0 is no
    // executor's id. The next lines try the right id with the wrong target, the id of a fade
    // action, and a message type the music executor does not handle.
    for (const char* id : {"", "45x", "-45", " 45", "4294967341", "0"}) report(1008, id);
    report(1008, "45", "nobody");
    report(1008, "46");
    report(1028, "45");
    EXPECT_EQ(state_of(45), BaseExecutor::k_running);
    EXPECT_EQ(state_of(46), BaseExecutor::k_running);
    MapData info;
    MapData inner;
    inner.put_int("position", 1200);
    info.put_string("id", "45");
    info.put_string("target", "speaker");
    info.put_map_data("msg_data", inner);
    // A 1011 report carries its data in a nested msg_data map, and the executor keeps that map as
    // its play info.
    ArBridge::get_instance()->dispatch_message(1011, 2, info, -1);
    auto* music = static_cast<PlayMusicExecutor*>(speaker->get_executor(45));
    EXPECT_EQ(music->get_play_info().get_int_or("position", 0), 1200);
}

TEST_F(MusicTest, ResetAndResumeByTheSession) {
    ASSERT_EQ(start_music(47, 0.0f), 47u);
    speaker->pause_executor(47);
    speaker->get_executor(47)->resume(47);
    EXPECT_EQ(state_of(47), BaseExecutor::k_paused) << "paused by id: only a resume by id resumes";
    speaker->resume_executor(47);
    speaker->get_executor(47)->reset(47);
    // After the initial play 1001, pause, resume and reset each send one request: 1003, 1005 and
    // 1012.
    EXPECT_EQ(port.types(), (std::vector<int>{1001, 1003, 1005, 1012}));
}

// The entity goes with its music: no completion callback, but the platform still stops playing
// and later reports for it reach nothing.
TEST_F(MusicTest, DestroyingTheEntityStopsThePlaybackWithoutACallback) {
    ASSERT_EQ(start_music(48, 0.0f), 48u);
    ASSERT_EQ(start_music(49, 500.0f), 49u);
    // Executor 48 is playing and gets its stop 1007. Executor 49 is still waiting, so nothing is
    // sent for it.
    scene.destroy_entity(speaker);
    speaker = nullptr;
    EXPECT_EQ(port.types(), (std::vector<int>{1001, 1007}));
    EXPECT_TRUE(completions.empty());
    report(1008, "48");
}

}  // namespace

namespace {

// Hub handler ids wrap after 9999, so 0 can be a live handler's id: an executor that never ran
// registered nothing and must remove nothing.
TEST_F(MusicTest, AnExecutorThatNeverRanLeavesOtherHandlersAlone) {
    ArBridge& hub = *ArBridge::get_instance();
    // 9999 register-and-remove pairs wrap the hub's next id back to 0, so the watcher is given id
    // 0.
    for (int i = 0; i < 9999; ++i) hub.remove_msg_handler(hub.register_msg_handler(5, [](int, int, const MapData&) {}));
    int heard = 0;
    const int watcher = hub.register_msg_handler(77, [&heard](int, int, const MapData&) { ++heard; });
    ASSERT_EQ(watcher, 0);
    // The 500 ms delay never passes, so executor 50 never plays.
    ASSERT_EQ(start_music(50, 500.0f), 50u);
    scene.destroy_entity(speaker);
    speaker = nullptr;
    hub.dispatch_message(77, 0, MapData(), -1);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(port.sent.empty()) << "nothing was played, so nothing is stopped";
    hub.remove_msg_handler(watcher);
}

}  // namespace
