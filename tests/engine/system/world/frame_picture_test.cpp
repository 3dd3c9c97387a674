// The frame picture component's playback clock, driven as its executor drives it; the frames are
// followed through the last shown frame (nothing is drawn here).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/system/world/entity.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/frame_renderer_param.h"
#include "engine/system/world/mesh_render_component.h"
#include "support/engine_state.h"
#include "support/test_support.h"
#include "world_test_host.h"

namespace ae::test {
namespace {

// Each test gets its own entity "fire" and parameter block. player() sets the given keys, then
// adds, configures and plays a component in that order, so configure always reads the keys already
// set.
class FramePictureTest : public WorldTest {
protected:
    FramePictureComponent* player(std::initializer_list<std::pair<const char*, int32_t>> values,
                                  const std::string& path = "res/anim/fire.png") {
        // Each key must be accepted; the key name is streamed into the failure message so a
        // refused key is named.
        for (const auto& [key, value] : values) EXPECT_TRUE(params.set(key, value)) << key;
        // add_component returns the base component type, so the result is cast to the frame
        // picture component.
        auto* component = static_cast<FramePictureComponent*>(entity.add_component(COMPONENT_FRAME_PICTURE));
        component->configure(&params, path);
        component->play();
        return component;
    }
    // The frame shown after each call, `dt` ms apart.
    static std::vector<int> run(FramePictureComponent& picture, float dt, int calls) {
        std::vector<int> shown;
        for (int i = 0; i < calls; ++i) {
            // Resuming before each step, as the executor does, keeps a pause left by an earlier
            // jump from stalling the run.
            picture.resume();
            picture.advance(dt);
            // Only last_shown is recorded, because current_frame can differ from it once playback
            // has ended (see the test after this one).
            shown.push_back(picture.last_shown);
        }
        return shown;
    }

    Entity entity{"fire"};
    FrameRendererParam params;
};

TEST_F(FramePictureTest, ParametersAreReadOnlyWhenPresent) {
    int32_t value = 5;
    // A key that was never set is refused, and the output value keeps its old 5.
    EXPECT_FALSE(params.get("fps", value));
    EXPECT_EQ(value, 5);
    // A key the block does not know is refused.
    EXPECT_FALSE(params.set("speed", 2));
    // Zero is an accepted value; its meaning for fps is checked in the interval test.
    EXPECT_TRUE(params.set("fps", 0));
    EXPECT_TRUE(params.get("fps", value));
    EXPECT_EQ(value, 0);
}

TEST_F(FramePictureTest, AtThirtyFramesASecondEachFrameShowsOnceThenPlaybackEnds) {
    FramePictureComponent* picture = player({{"start_number", 0}, {"end_number", 2}, {"fps", 30}, {"repeat_count", 1}});
    // The start frame is already shown by configure and play, before any step.
    EXPECT_EQ(picture->last_shown, 0);
    // 30 fps gives 1000 / 30 = 33.33 ms per frame, so a 33 ms step is just under one frame.
    EXPECT_FLOAT_EQ(picture->frame_duration, 1000.0f / 30.0f);
    // Frames 0, 1 and 2 each appear, and the fifth call, past the three-frame range, leaves frame
    // 2 on screen.
    EXPECT_EQ(run(*picture, 33.0f, 5), (std::vector<int>{0, 0, 1, 2, 2}));
    EXPECT_TRUE(picture->is_finished());
    EXPECT_EQ(picture->repeats_done, 1);
    const std::vector<int> after = run(*picture, 33.0f, 3);
    // After the end, current_frame reads 0 while last_shown stays on the end frame.
    EXPECT_EQ(picture->current_frame, 0);
    EXPECT_EQ(after, (std::vector<int>{2, 2, 2}));
    // Pausing a finished picture gives the stopped state, not the paused one.
    picture->pause();
    EXPECT_EQ(picture->state, FramePictureComponent::k_stopped);
}

TEST_F(FramePictureTest, AStepPastTheEndOfTheLastRepeatShowsTheEndFrameFirst) {
    // 10 fps gives 100 ms frames, so each 250 ms step moves two or more frames.
    FramePictureComponent* picture = player({{"start_number", 0}, {"end_number", 4}, {"fps", 10}, {"repeat_count", 1}});
    // The second step lands on frame 2. The third step passes the end of the five-frame range, yet
    // frame 4 is still shown before playback finishes.
    EXPECT_EQ(run(*picture, 250.0f, 3), (std::vector<int>{0, 2, 4}));
    EXPECT_TRUE(picture->is_finished());
}

TEST_F(FramePictureTest, RepeatCountZeroLoopsForEver) {
    // With repeat_count left unset, the picture loops over frames 3 and 4 without finishing.
    FramePictureComponent* picture = player({{"start_number", 3}, {"end_number", 4}, {"fps", 10}});
    // Each pass starts its clock again at the start frame.
    EXPECT_EQ(run(*picture, 100.0f, 6), (std::vector<int>{3, 4, 3, 4, 3, 4}));
    // Six calls that alternate between the two frames leave a count of three passes.
    EXPECT_EQ(picture->repeats_done, 3);
    EXPECT_FLOAT_EQ(picture->elapsed, 0.0f);
    EXPECT_FALSE(picture->is_finished());
}

TEST_F(FramePictureTest, AnIntervalHoldsEachFrameForThatManyCallsMoreAndFpsZeroIsAThirtiethOfASecond) {
    // frame_interval is set and fps is not, so timing counts calls instead of milliseconds.
    FramePictureComponent* picture =
        player({{"start_number", 0}, {"end_number", 9}, {"frame_interval", 2}});
    EXPECT_FALSE(picture->timing_by_rate);
    // configure showed frame 0 with the first call.
    EXPECT_EQ(run(*picture, 1000.0f, 6), (std::vector<int>{0, 0, 1, 1, 1, 2}));

    // Setting fps to 0 and configuring again switches the same component to rate timing.
    params.set("fps", 0);
    picture->configure(&params, "res/anim/fire.png");
    EXPECT_TRUE(picture->timing_by_rate);
    // The duration here is exactly 33.3, not the 1000 / 30 computed for fps 30.
    EXPECT_FLOAT_EQ(picture->frame_duration, 33.3f);
}

TEST_F(FramePictureTest, FrameNamesPutASeparatorBeforeTheNumberOfContainerFrames) {
    // A .seq path is a container of frames, so its frame names carry an underscore before the
    // number.
    FramePictureComponent* picture = player({{"end_number", 20}}, "res/anim/fire.seq");
    EXPECT_EQ(picture->frame_name(12), "res/anim/fire_12.seq");
    picture->configure(&params, "res/anim/fire.png");
    // For a .png path the number follows the name directly, and a negative number keeps its minus
    // sign.
    EXPECT_EQ(picture->frame_name(12), "res/anim/fire12.png");
    EXPECT_EQ(picture->frame_name(-1), "res/anim/fire-1.png");
    // A path without a dot keeps the names.
    picture->configure(&params, "res/anim/smoke");
    EXPECT_EQ(picture->frame_name(3), "res/anim/fire3.png");
}

TEST_F(FramePictureTest, JumpsPauseOnAFrameInsideTheRangeOnly) {
    // Range 2 to 6 at 10 fps, so each frame is 100 ms after the start frame.
    FramePictureComponent* picture = player({{"start_number", 2}, {"end_number", 6}, {"fps", 10}});
    for (const int outside : {1, 7, -5}) {
        // Numbers below the start, above the end or negative are ignored. The picture keeps
        // playing on frame 2.
        picture->jump_to_frame(outside);
        EXPECT_EQ(picture->state, FramePictureComponent::k_playing);
        EXPECT_EQ(picture->current_frame, 2);
        EXPECT_EQ(picture->last_shown, 2);
    }
    picture->jump_to_frame(5);
    // A jump inside the range pauses on that frame.
    EXPECT_EQ(picture->state, FramePictureComponent::k_paused);
    EXPECT_EQ(picture->last_shown, 5);
    // Frame 5 is three frames after start frame 2, so the clock is set to 3 × 100 = 300 ms.
    EXPECT_FLOAT_EQ(picture->elapsed, 300.0f);
    // While paused, advancing does not move the frame.
    picture->advance(100.0f);
    EXPECT_EQ(picture->last_shown, 5);
    picture->resume();
    // After resuming, 100 ms more makes 400 ms, which is frame 6.
    picture->advance(100.0f);
    EXPECT_EQ(picture->current_frame, 6);
}

TEST_F(FramePictureTest, OutOfRangeNumbersAndStepsAreRefusedWithALogLine) {
    LogCapture log;
    enable_all_log_levels();
    FramePictureComponent* picture =
        player({{"start_number", -3}, {"end_number", 70000}, {"fps", 10}, {"repeat_count", 1}});
    // Each refused number leaves its field at 0 and writes the log lines checked below.
    EXPECT_EQ(picture->start_number, 0);
    EXPECT_EQ(picture->end_number, 0);
    EXPECT_TRUE(log.contains("image sequence start_number -3 refused"));
    EXPECT_TRUE(log.contains("image sequence end_number 70000 refused"));
    // A negative step, a huge step and NaN are each refused with a log line. None of them ends
    // playback, even though the range here is one frame and repeat_count is 1.
    for (const float bad : {-1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()}) picture->advance(bad);
    EXPECT_TRUE(log.contains("image sequence step of"));
    EXPECT_FALSE(picture->is_finished());
}

TEST_F(FramePictureTest, TheMeshStaysHiddenUntilConfiguredAndRecordsRoundTrip) {
    // The mesh component is added first, so the picture component's effect on its visibility can
    // be seen.
    auto* mesh = static_cast<MeshRenderComponent*>(entity.add_component(COMPONENT_MESH_RENDER));
    auto* picture = static_cast<FramePictureComponent*>(entity.add_component(COMPONENT_FRAME_PICTURE));
    // An update before configure leaves the mesh hidden.
    picture->update(1.0f);
    EXPECT_FALSE(mesh->enabled);
    params.set("end_number", 3);
    picture->configure(&params, "fire.png");
    picture->update(1.0f);
    EXPECT_TRUE(mesh->enabled);
    // write_back stores the fields in the component's record. The fields are then overwritten, and
    // apply_data reads them back from the record.
    picture->write_back();
    picture->name = "other";
    picture->end_number = 0;
    picture->apply_data();
    // The name comes from the file stem of "fire.png" and the extension keeps its dot.
    EXPECT_EQ(picture->name, "fire");
    EXPECT_EQ(picture->extension, ".png");
    EXPECT_EQ(picture->end_number, 3);
}

}  // namespace
}  // namespace ae::test
