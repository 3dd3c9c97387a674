// The render system singleton: its matrices, its off-screen framebuffer record, and its going at
// teardown or at process exit after the engine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/rendering/render/render_system.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine_fixture.h"
#include "support/engine_state.h"

namespace ae::test {
namespace {

// Test attachment that counts its own destruction through a caller-owned int, so a test can see
// whether the framebuffer record deleted it. The int must outlive the attachment.
class CountedAttachment : public OffscreenAttachment {
public:
    explicit CountedAttachment(int* deleted) : _deleted(deleted) {}
    ~CountedAttachment() override { ++*_deleted; }

private:
    int* _deleted;
};

// Uses no engine fixture. It expects world and projection to be identity before anything sets
// them, and set_matrices to replace all three at once.
TEST(RenderSystemMatrices, StartAsIdentityAndAreSetTogether) {
    RenderSystem* system = RenderSystem::get_instance();
    EXPECT_EQ(system->world_matrix, glm::mat4(1.0f));
    EXPECT_EQ(system->projection_matrix, glm::mat4(1.0f));
    const glm::mat4 world(2.0f), view(3.0f), projection(4.0f);
    system->set_matrices(world, view, projection);
    EXPECT_EQ(system->world_matrix, world);
    EXPECT_EQ(system->view_matrix, view);
    EXPECT_EQ(system->projection_matrix, projection);
}

class RenderSystemTest : public EngineTest {};

TEST_F(RenderSystemTest, ResetDeletesTheFramebufferAndItsAttachmentAndStartsAnEmptyRecord) {
    int deleted = 0;
    on_gl([&] {
        RenderSystem* system = RenderSystem::get_instance();
        ASSERT_NE(system->get_offscreen_framebuffer(), nullptr);
        // The test expects this all-ones value in an empty record's framebuffer field, both before
        // and after a reset.
        EXPECT_EQ(system->get_offscreen_framebuffer()->framebuffer, 0xFFFFFFFFu);
        GLuint name = 0;
        // A generated name only becomes a framebuffer object once it is bound, and glIsFramebuffer
        // reports false for a name that was never bound. The bind and unbind below make the later
        // false mean "deleted by reset".
        glGenFramebuffers(1, &name);
        glBindFramebuffer(GL_FRAMEBUFFER, name);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        system->get_offscreen_framebuffer()->framebuffer = name;
        system->get_offscreen_framebuffer()->attachment = std::make_unique<CountedAttachment>(&deleted);
        system->reset_offscreen_framebuffer();
        EXPECT_FALSE(glIsFramebuffer(name));
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(system->get_offscreen_framebuffer()->framebuffer, 0xFFFFFFFFu);
        EXPECT_EQ(system->get_offscreen_framebuffer()->attachment, nullptr);
        // Release drops the record entirely. A reset after that does not fail; it makes a fresh
        // empty record.
        system->release_offscreen_framebuffer();
        EXPECT_EQ(system->get_offscreen_framebuffer(), nullptr);
        system->reset_offscreen_framebuffer();
        EXPECT_EQ(system->get_offscreen_framebuffer()->framebuffer, 0xFFFFFFFFu);
    });
}

TEST_F(RenderSystemTest, GoingReleasesTheSharedTargetsFirst) {
    // The counts are compared as differences. The two targets add six GL objects, and
    // destroy_instance must remove all six and clear both shared slots.
    const uint32_t objects = gl_objects();
    on_gl([&] {
        // The renderer is gone after this block, but its targets stay in the shared record until
        // the singleton is destroyed.
        SceneRenderer renderer(RenderSystem::get_instance(), 64, 64);
        ASSERT_NE(renderer.ensure_main_target(32, 32), nullptr);
        ASSERT_NE(renderer.ensure_color_pass_target(true, 16, 16), nullptr);
    });
    EXPECT_EQ(gl_objects(), objects + 6);
    on_gl([] { RenderSystem::destroy_instance(); });
    EXPECT_EQ(get_shared_render_targets()->main_target, nullptr);
    EXPECT_EQ(get_shared_render_targets()->color_pass, nullptr);
    EXPECT_EQ(gl_objects(), objects);
}

// The engine and its contexts go first, as at the end of an app; the singleton is left to the
// exit handlers, with its shared targets made and no context current any more.
void run_engine_then_exit() {
    // Fixture subclass driven by hand outside gtest's runner. TestBody is empty and run calls
    // SetUp itself.
    struct Engine : EngineTest {
        void TestBody() override {}
        void run() {
            SetUp();
            on_gl([] {
                SceneRenderer renderer(RenderSystem::get_instance(), 64, 64);
                renderer.ensure_main_target(16, 16);
            });
            engine_only_teardown();
        }
        void engine_only_teardown() {
            on_gl([&] { engine.reset(); });
            // The qualified call runs RenderContextTest's teardown rather than an override of it.
            // The singleton and its shared targets are left alive.
            RenderContextTest::TearDown();
        }
    } engine;
    engine.run();
    // std::exit runs static destructors and atexit handlers. That is where the singleton must go,
    // with no context current. Exit code 0 is what the death test checks.
    std::exit(0);
}

TEST(RenderSystemExit, GoesAtProcessExitAfterTheEngineAndItsContexts) {
    // The threadsafe death-test style re-executes the test binary for the statement, so the exit
    // handlers run in a child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty regex accepts any stderr, so only the exit code is checked. A crash during
    // exit-time teardown fails the test.
    EXPECT_EXIT(run_engine_then_exit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ae::test
