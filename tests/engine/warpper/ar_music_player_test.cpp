/*
 * Tests the ARMusicPlayer singleton by recording every message type, and the last payload, that it
 * sends through the bridge's send-message observer. Pauses from script and from the lifecycle
 * stack up: a message goes out only when the first one lands and when the last one is lifted.
 */
#include "engine/warpper/ar_music_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/bridge/ar_bridge.h"

namespace {

class ARMusicPlayerTest : public ::testing::Test {
protected:
    // The observer is replaced in SetUp and cleared in TearDown only after the singleton is
    // destroyed, so messages sent during destruction are still recorded.
    void SetUp() override {
        ae::ArBridge::get_instance()->set_send_message_observer(
            [this](int type, int, const ae::MapData& data, int) {
                types.push_back(type);
                last = data;
            });
    }
    void TearDown() override {
        ae::ARMusicPlayer::destroy_instance();
        ae::ArBridge::get_instance()->set_send_message_observer(nullptr);
    }
    ae::ARMusicPlayer* player() { return ae::ARMusicPlayer::get_instance(); }

    std::vector<int> types;
    ae::MapData last;
};

TEST_F(ARMusicPlayerTest, ScriptAndLifecyclePausesCombine) {
    player()->pause(true);
    player()->resume(true);
    player()->stop();
    EXPECT_TRUE(types.empty()) << "no track: commands are ignored";

    ae::MapData params;
    params.put_int("is_remote", 1);
    params.put_int("delay", 2);
    player()->play_music("https://example.test/a.mp3", &params);
    EXPECT_EQ(last.get_string("url"), "https://example.test/a.mp3");
    // loop reads 1 though the params set none, and the int delay of 2 arrives as a float.
    EXPECT_EQ(last.get_int_or("loop", 0), 1);
    EXPECT_EQ(last.get_float_or("delay", 0.0f), 2.0f);
    std::string first_id = last.get_string("id");

    player()->pause(true);
    player()->pause(false);
    player()->resume(false);
    player()->resume(true);
    EXPECT_EQ(types, (std::vector<int>{1001, 1003, 1005}));

    player()->pause(false);
    player()->play_music("https://example.test/b.mp3", &params);
    EXPECT_NE(last.get_string("id"), first_id);
    player()->resume(false);
    ae::ARMusicPlayer::destroy_instance();
    EXPECT_EQ(types, (std::vector<int>{1001, 1003, 1005, 1003, 1001, 1007})) << "destroying stops the track";
    EXPECT_EQ(last.get_string("url"), "https://example.test/b.mp3");
}

}  // namespace
