/*
 * Tests Application's run state machine and its lifecycle hooks. Recorder overwrites the hooks in
 * application.functions() with closures that append their names, so each test compares the joined
 * list with the calls it expects. bring_to first drives a fresh application to its starting state.
 * The tests cover allowed and refused transitions, empty hooks, the substitution for zero screen
 * sizes, clearing and interrupting, which scene the hooks reach, and the destructor's hand-over of
 * the scene manager.
 */
#include "engine/base/application/application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/world/scene.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

using ae::Application;

// Records which lifecycle functions ran, in order.
struct Recorder {
    // The hooks are replaced on construction, so a Recorder made after bring_to sees only the
    // calls of the operation under test.
    explicit Recorder(Application& application) {
        ae::ApplicationFunctions& f = application.functions();
        f.pause_scene = note("pause_scene");
        f.resume_scene = note("resume_scene");
        f.reset_scene = note("reset_scene");
        f.pause_engine = note("pause_engine");
        f.resume_engine = note("resume_engine");
        f.reset_engine = note("reset_engine");
        f.clear_render_target = note("clear_render_target");
        f.resize_scene = [this](int width, int height) {
            calls.push_back("resize_scene " + std::to_string(width) + "x" + std::to_string(height));
        };
    }
    std::function<void()> note(const std::string& name) {
        // Each closure keeps this, so the Recorder must outlive every call into the hooks it
        // installed.
        return [this, name] { calls.push_back(name); };
    }
    std::string joined() const {
        std::string text;
        // Joins with commas and no leading comma, e.g. "pause_engine,pause_scene".
        for (const std::string& call : calls) text += (text.empty() ? "" : ",") + call;
        return text;
    }
    std::vector<std::string> calls;
};

// Stopped (0) needs nothing, running starts, and paused starts then pauses; that last path works
// because the paused value is not below the running one.
void bring_to(Application& application, int state) {
    if (state >= ae::APP_STATE_RUNNING) application.start();
    if (state == ae::APP_STATE_PAUSED) application.pause();
}

TEST(ApplicationTest, RunStateMachineAllowsOnlyItsTransitions) {
    ae::test::enable_log_levels({LEVEL_WARN});  // refusals are warnings
    struct Case {
        int from;
        const char* operation;
        int to;
        const char* calls;
        bool refused;
    };
    // Reset always ends running and calls the engine hook before the scene hook. Stop ends in
    // state 0 from every state, with no hooks and no refusal. Each refused operation leaves the
    // state unchanged.
    const Case cases[] = {
        {0, "start", 1, "", false},
        {1, "start", 1, "", true},
        {2, "start", 2, "", true},
        {1, "pause", 2, "pause_engine,pause_scene", false},
        {0, "pause", 0, "", true},
        {2, "pause", 2, "", true},
        {2, "resume", 1, "resume_engine,resume_scene", false},
        {0, "resume", 0, "", true},
        {1, "resume", 1, "", true},
        {0, "reset", 1, "reset_engine,reset_scene", false},
        {1, "reset", 1, "reset_engine,reset_scene", false},
        {2, "reset", 1, "reset_engine,reset_scene", false},
        {0, "stop", 0, "", false},
        {1, "stop", 0, "", false},
        {2, "stop", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.operation);
        Application application;
        bring_to(application, c.from);
        // Guards the table: a wrong starting state would make every later expectation in that row
        // meaningless.
        ASSERT_EQ(application.get_run_state(), c.from);
        Recorder recorder(application);
        ae::test::LogCapture log;
        std::string operation = c.operation;
        if (operation == "start") application.start();
        if (operation == "pause") application.pause();
        if (operation == "resume") application.resume();
        if (operation == "reset") application.reset();
        if (operation == "stop") application.stop();
        EXPECT_EQ(application.get_run_state(), c.to);
        EXPECT_EQ(recorder.joined(), c.calls);
        // A refusal logs "<operation> refused in run state <from>"; allowed operations must not
        // log it.
        EXPECT_EQ(log.contains(operation + " refused in run state " + std::to_string(c.from)), c.refused);
    }
}

TEST(ApplicationTest, EmptyLifecycleFunctionsAreSkipped) {
    Application application;
    // The destroy hook is kept aside and put back, because the destructor calls it, as the last
    // test in this file shows.
    auto destroy = application.functions().destroy_scene_manager;
    application.functions() = {};
    application.start();
    application.pause();
    application.resume();
    application.reset();
    application.clear_screen();
    application.set_screen_size(10, 20);
    // With every hook empty the transitions still happen: start, pause, resume and reset end in
    // the running state.
    EXPECT_EQ(application.get_run_state(), ae::APP_STATE_RUNNING);
    application.functions().destroy_scene_manager = destroy;
}

TEST(ApplicationTest, ScreenSizeOfZeroStandsForFullHdPortrait) {
    EXPECT_EQ(Application::get_screen_width(), 0);
    EXPECT_EQ(Application::get_screen_height(), 0);
    Application application;
    Recorder recorder(application);
    application.set_screen_size(0, 0);
    application.set_screen_size(720, 0);
    // Each zero is replaced on its own: (0, 0) gives 1080x1920, and (720, 0) keeps 720 with a
    // height of 1920.
    EXPECT_EQ(recorder.joined(), "resize_scene 1080x1920,resize_scene 720x1920");
    EXPECT_EQ(Application::get_screen_width(), 720);
    // The stored static size is the one after substitution.
    EXPECT_EQ(Application::get_screen_height(), 1920);
    Application::store_screen_size(0, 5);
    EXPECT_EQ(Application::get_screen_width(), 0) << "the controller's start stores sizes unchanged";
}

TEST(ApplicationTest, ClearScreenAndInterrupt) {
    Application application;
    Recorder recorder(application);
    application.clear_screen();
    EXPECT_EQ(recorder.joined(), "clear_render_target");
    EXPECT_FALSE(application.is_interrupted());
    application.interrupt();
    // A second interrupt keeps the flag set.
    application.interrupt();
    EXPECT_TRUE(application.is_interrupted());
}

TEST(ApplicationTest, LifecycleReachesTheCurrentSceneAndTheDestructorHandsOverTheManager) {
    ae::Scene first;
    ae::Scene second;
    ae::ARSceneManager* destroyed = nullptr;
    {
        Application application;
        application.set_screen_size(10, 20);  // no scene yet: nothing to resize
        EXPECT_EQ(application.current_scene_name(), "NONE");
        EXPECT_TRUE(application.add_scene("first", &first));
        EXPECT_TRUE(application.add_scene("second", &second));
        EXPECT_EQ(application.current_scene(), &first) << "the first scene added becomes current";
        application.start();
        application.pause();
        EXPECT_TRUE(first.is_paused());
        EXPECT_FALSE(second.is_paused());
        application.set_current_scene_by_name("second");
        // Width 0 becomes 1080 while the given height of 30 is kept, and the resize reaches the
        // scene that is now current.
        application.set_screen_size(0, 30);
        EXPECT_EQ(second.get_width(), 1080);
        EXPECT_EQ(second.get_height(), 30);
        application.resume();
        EXPECT_FALSE(second.is_paused()) << "resume reached the scene that was current then";
        application.set_current_scene_by_name("first");
        EXPECT_TRUE(second.is_paused()) << "activation pauses the scene it leaves";
        EXPECT_FALSE(first.is_paused()) << "and resumes the one it makes current";
        application.remove_scene_by_name("first");
        // Removing the current scene leaves none current; the remaining scene is not made current.
        EXPECT_EQ(application.current_scene(), nullptr);
        EXPECT_EQ(application.scene_count(), 1);
        auto destroy = application.functions().destroy_scene_manager;
        // Wraps the destroy hook so it notes the manager it receives, then calls the original so
        // the manager is still destroyed.
        application.functions().destroy_scene_manager = [&destroyed, destroy](ae::ARSceneManager* manager) {
            destroyed = manager;
            destroy(manager);
        };
    }
    // Leaving the block destroyed the application, and its destructor handed its manager to the
    // hook.
    EXPECT_NE(destroyed, nullptr);
}

}  // namespace
