/*
 * Tests that the image-sequence executor sets up the frame-picture component on its entity,
 * switches that component between playing and paused, and finishes once the requested repeats have
 * played. Each test adds the component first. It then launches the executor through the fixture
 * with frames 0 to 2 at 30 fps, steps the entity's executor list and reads the component's last
 * shown frame. Completions reach the fixture's completions list as "id:code" strings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "action_fixture.h"
#include "engine/animation/frame_picture_executor.h"
#include "engine/system/world/component_kinds.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/frame_renderer_param.h"

namespace {

using namespace ae;

// No mesh on the entity: the component keeps its playback clock and last shown frame without
// drawing, which is all the executor drives.
class FramePictureExecutorTest : public test::ActionTest {
protected:
    // Returns the id the fixture reports for the launch: the param's own id when the action is
    // accepted, and 0 when it is refused. The executor splits the path "res/anim/fire.png" into a
    // name without the extension and the extension itself.
    uint32_t start(Entity* entity, uint32_t id, int32_t repeat_count) {
        auto param = std::make_unique<FrameRendererParam>();
        param->set("repeat_count", repeat_count);
        param->set("start_number", 0);
        param->set("end_number", 2);
        param->set("fps", 30);
        param->set_name("res/anim/fire.png");
        param->id = id;
        param->action_info.action_type = k_action_image_sequence;
        param->action_info.node_name = entity->get_name();
        auto executor = std::make_unique<FramePictureExecutor>();
        executor->set_completion_callback(recorder());
        return launch_executor(std::move(executor), std::move(param));
    }
    FramePictureComponent* add_sequence(Entity* entity) {
        return static_cast<FramePictureComponent*>(entity->add_component(COMPONENT_FRAME_PICTURE));
    }
    // Each step is 34 ms, just over one frame at 30 fps (about 33.3 ms), so every update moves on
    // by exactly one frame and three steps show 0, 1, 2.
    std::vector<int> play(FramePictureComponent* picture, int frames) {
        std::vector<int> shown;
        for (int i = 0; i < frames; ++i) {
            fire->get_executors().update(34);
            shown.push_back(picture->last_shown);
        }
        return shown;
    }

    Entity* fire = add_entity("fire");
};

TEST_F(FramePictureExecutorTest, ConfiguresItsComponentAndFinishesWhenTheRepeatsArePlayed) {
    FramePictureComponent* picture = add_sequence(fire);
    ASSERT_EQ(start(fire, 3, 1), 3u);
    EXPECT_EQ(picture->name, "res/anim/fire");
    EXPECT_EQ(picture->extension, ".png");
    EXPECT_EQ(picture->state, FramePictureComponent::k_playing);
    EXPECT_EQ(play(picture, 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(fire->get_executor(3)->get_state(), BaseExecutor::k_finished);
    EXPECT_NE(picture->state, FramePictureComponent::k_playing) << "finishing pauses the component";
    // The finished executor is still listed after the pass that finished it. The next pass removes
    // it, and its callback reports code 0.
    fire->get_executors().update(34);
    EXPECT_EQ(fire->get_executor(3), nullptr);
    EXPECT_EQ(completions, std::vector<std::string>{"3:0"});
}

TEST_F(FramePictureExecutorTest, PauseResumeAndJumpReachTheComponent) {
    FramePictureComponent* picture = add_sequence(fire);
    ASSERT_EQ(start(fire, 4, 0), 4u);
    fire->pause_executor(4);
    EXPECT_EQ(picture->state, FramePictureComponent::k_paused);
    EXPECT_EQ(play(picture, 3), (std::vector<int>{0, 0, 0})) << "a paused action shows no new frame";
    fire->resume_executor(4);
    EXPECT_EQ(picture->state, FramePictureComponent::k_playing);
    fire->get_executor(4)->jump(2);
    EXPECT_EQ(picture->last_shown, 2);
    fire->get_executor(4)->jump(7);
    EXPECT_EQ(picture->last_shown, 2) << "a frame outside the sequence is ignored";
    // Like pause and resume, reset takes the action's id, and afterwards the component's last
    // shown frame is back at -1.
    fire->get_executor(4)->reset(4);
    EXPECT_EQ(picture->last_shown, -1);
}

// Without the component, the launch returns 0, no executor is kept and no completion fires.
TEST_F(FramePictureExecutorTest, AnEntityWithoutASequenceRefusesTheAction) {
    EXPECT_EQ(start(fire, 5, 1), 0u);
    EXPECT_EQ(fire->get_executor(5), nullptr);
    EXPECT_TRUE(completions.empty());
}

}  // namespace
