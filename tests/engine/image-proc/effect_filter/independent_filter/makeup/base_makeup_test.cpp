/*
 * Drives a lips layer's frame sequence with a hand-advanced clock. It checks which frame each call
 * to current_animation_frame returns, and how many end messages reach the engine's handlers. Time
 * moves only when a test adds to DrivenClock::ticks. index_of turns the returned pointer into a
 * position in the layer's own list, and EndMessages records the action id of every end message.
 * The fixture's members are built in declaration order and destroyed in reverse, so the clock and
 * the handler exist before the layer and are still there when it goes.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/context/context.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/lips_makeup.h"
#include "makeup_fixture.h"

namespace {

using ae::ArBridge;
using ae::BaseMakeUp;
using ae::LipsMakeUp;
using ae::MapData;
using ae::TextureObject;
using ae::test::DrivenClock;

// Id the end-message handler registers for; the response test also passes it as the id a response
// handler waits on.
constexpr int kEndMessage = 1902;

// Frames that never reach GL: given back, they are simply deleted.
std::vector<TextureObject*> make_frames(int count) {
    std::vector<TextureObject*> frames;
    // Each frame is 1×1 with no pixel data, so it costs no upload and a test can make hundreds.
    for (int i = 0; i < count; ++i) frames.push_back(TextureObject::create(1, 1, nullptr));
    return frames;
}

int index_of(const BaseMakeUp& layer, const TextureObject* frame) {
    const auto& frames = layer.get_animation_frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] == frame) return static_cast<int>(i);
    }
    // Returns -1 for a null frame and -2 for a frame that is not in the list. A test can then tell
    // "nothing shown" from "a frame of some other list", as with a frame from a list that has
    // since been replaced.
    return frame ? -2 : -1;
}

// Records the end messages that reach the engine's own handlers.
struct EndMessages {
    EndMessages() {
        // The lambda captures this, so the object must stay where it is while registered; the
        // returned id is what the destructor removes.
        handler = ArBridge::get_instance()->register_msg_handler(kEndMessage, [this](int, int, const MapData& data) {
            actions.push_back(data.get_string("action_id"));
            // Runs after the action id is recorded, so a hook that changes the layer's frames sees
            // its own message already counted.
            if (on_message) on_message();
        });
    }
    ~EndMessages() { ArBridge::get_instance()->remove_msg_handler(handler); }
    int handler = 0;
    std::vector<std::string> actions;
    std::function<void()> on_message;
};

class MakeupSequenceTest : public ::testing::Test {
protected:
    // Each choice comes after more than the frame interval of processor time.
    std::vector<int> play(int choices) {
        std::vector<int> shown;
        for (int i = 0; i < choices; ++i) {
            // One tick more than the interval, because a frame stays put at exactly the interval
            // (see AFrameStaysUntilMoreThanTheIntervalHasPassed).
            DrivenClock::ticks += layer.get_frame_interval() + 1;
            shown.push_back(index_of(layer, layer.current_animation_frame()));
        }
        return shown;
    }

    DrivenClock clock;
    EndMessages messages;
    LipsMakeUp layer;
};

TEST_F(MakeupSequenceTest, FramesAdvanceByProcessorTimeAndFiniteSequencesEndOnTheirLastFrame) {
    struct Case {
        const char* name;
        int frames;
        int repeats;
        std::vector<int> shown;
        int end_messages;
    };
    // The first choice always shows frame 0, and a positive repeat count holds the last frame
    // after the final pass. For example, 4 frames with 2 repeats gives 0 to 3 twice, then 3 again,
    // with one end message. A count of -1 or 0 loops with no message, and a one-frame list sends
    // none.
    const Case cases[] = {
        {"one pass", 4, 1, {0, 1, 2, 3, 3, 3}, 1},
        {"two passes", 4, 2, {0, 1, 2, 3, 0, 1, 2, 3, 3}, 1},
        {"endless", 4, -1, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}, 0},
        {"endless by zero", 3, 0, {0, 1, 2, 0, 1, 2, 0}, 0},
        {"one frame", 1, 1, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // A new layer per row so position and passes don't carry over; the shared handler keeps
        // recording, hence the clear.
        LipsMakeUp fresh;
        messages.actions.clear();
        fresh.set_repeat_count(c.repeats);
        fresh.set_animation_frames(make_frames(c.frames));
        std::vector<int> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            DrivenClock::ticks += fresh.get_frame_interval() + 1;
            shown.push_back(index_of(fresh, fresh.current_animation_frame()));
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(static_cast<int>(messages.actions.size()), c.end_messages) << c.name;
        for (const std::string& action : messages.actions) EXPECT_EQ(action, "makeup_filter_play_suc") << c.name;
    }
}

TEST_F(MakeupSequenceTest, AFrameStaysUntilMoreThanTheIntervalHasPassed) {
    layer.set_frame_interval(10);
    layer.set_animation_frames(make_frames(3));
    EXPECT_EQ(index_of(layer, layer.current_animation_frame()), 0);
    // Exactly the interval leaves frame 0; the single extra tick below moves to frame 1.
    DrivenClock::ticks += 10;
    EXPECT_EQ(index_of(layer, layer.current_animation_frame()), 0);
    DrivenClock::ticks += 1;
    EXPECT_EQ(index_of(layer, layer.current_animation_frame()), 1);
}

TEST_F(MakeupSequenceTest, TheEndMessageIsDispatchedInsideTheEngineWithoutAResponseId) {
    // A handler waiting for the answer to one particular message must not take the end message.
    int answers = 0;
    // A response handler keyed on the same id as the end message, which the end message must not
    // satisfy.
    ArBridge::get_instance()->send_message_with_response(1, MapData(), kEndMessage,
                                                         [&](int, int, const MapData&) { ++answers; });
    layer.set_repeat_count(1);
    layer.set_animation_frames(make_frames(2));
    // Two frames, three choices: the second choice reaches frame 1, the last, and sends the only
    // end message.
    play(3);
    EXPECT_EQ(messages.actions.size(), 1u);
    EXPECT_EQ(answers, 0);
}

TEST_F(MakeupSequenceTest, RestartPlaysAFinishedSequenceAgainFromItsFirstFrame) {
    layer.set_repeat_count(1);
    layer.set_animation_frames(make_frames(3));
    EXPECT_EQ(play(4), (std::vector<int>{0, 1, 2, 2}));
    // kRestart resets the position and the pass count. The second run therefore repeats the first,
    // sends a second message and ends in kFinished again.
    layer.set_play_state(BaseMakeUp::kRestart);
    EXPECT_EQ(play(4), (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(messages.actions.size(), 2u);
    EXPECT_EQ(layer.get_play_state(), BaseMakeUp::kFinished);
}

TEST_F(MakeupSequenceTest, ALongListWrapsToItsFirstFrameAfterFrame999AndNeverFinishes) {
    layer.set_repeat_count(1);
    // With 1500 frames and one repeat, the position wraps from 999 back to 0, so frame 1499 is
    // never reached and no end message goes out.
    layer.set_animation_frames(make_frames(1500));
    const std::vector<int> shown = play(1002);
    EXPECT_EQ(shown[999], 999);
    EXPECT_EQ(shown[1000], 0);
    EXPECT_EQ(shown[1001], 1);
    EXPECT_TRUE(messages.actions.empty());
}

TEST_F(MakeupSequenceTest, AHandlerThatSwapsInAShorterListDuringTheEndMessageGetsItsFirstFrame) {
    layer.set_repeat_count(1);
    layer.set_animation_frames(make_frames(4));
    std::vector<TextureObject*> replacement = make_frames(1);
    TextureObject* only = replacement[0];
    // The hook runs while current_animation_frame is handling the end of the sequence.
    messages.on_message = [&] { layer.set_animation_frames(std::move(replacement)); };
    EXPECT_EQ(play(3), (std::vector<int>{0, 1, 2}));
    // The fourth choice reaches frame 3, the last, which sends the end message. The hook swaps
    // lists, and the call must return the new list's only frame, not an index into the old one. A
    // repeat call with no tick must return it again.
    DrivenClock::ticks += layer.get_frame_interval() + 1;
    EXPECT_EQ(layer.current_animation_frame(), only);
    EXPECT_EQ(layer.current_animation_frame(), only);
    // Now the hook empties the list. After restarting a two-frame list, the first choice shows
    // frame 0 and the next reaches frame 1. The end message then clears the frames, and the call
    // returns null.
    messages.on_message = [&] { layer.clear_animation_frames(); };
    layer.set_animation_frames(make_frames(2));
    layer.set_play_state(BaseMakeUp::kRestart);
    play(1);
    DrivenClock::ticks += layer.get_frame_interval() + 1;
    EXPECT_EQ(layer.current_animation_frame(), nullptr);
}

TEST_F(MakeupSequenceTest, AShorterListSetBetweenChoicesRestartsAtItsFirstFrame) {
    layer.set_animation_frames(make_frames(5));
    play(4);
    // After four choices the position is 3, past the end of the new two-frame list, so the list
    // starts over at 0.
    layer.set_animation_frames(make_frames(2));
    EXPECT_EQ(index_of(layer, layer.current_animation_frame()), 0);
}

}  // namespace
