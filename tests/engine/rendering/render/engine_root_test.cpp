// The 3D engine root on the host's GL: the chain of systems, the render device it sets up, the
// shader databases loaded on the IO thread, the GL state each frame leaves and the teardown.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/context/context_dispatcher.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/render/nyxa_render_system.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

TEST(EngineChain, SystemsTakeTheirPlaceByTypeWhateverOrderTheyAreMadeIn) {
    auto* resources = new NyxaResourceSystem();
    auto* render = new NyxaRenderSystem();
    SystemNode* head = SystemNode::head().get();
    ASSERT_EQ(head, render);
    EXPECT_EQ(head->get_next(), resources);
    EXPECT_EQ(resources->get_next(), nullptr);
    // Deleting the head deletes the chain behind it.
    SystemNode::head().reset();
    EXPECT_EQ(NyxaRenderSystem::get_instance(), nullptr);
    EXPECT_EQ(NyxaResourceSystem::get_instance(), nullptr);
}

TEST(EngineChain, WithoutARenderDeviceNoThreeDFrameRuns) {
    LogCapture log;
    {
        // The test's thread has no GL context.
        NyxaEngine engine(16, 16, nullptr, nullptr, 0);
        EXPECT_TRUE(log.contains("3D rendering is off"));
        EXPECT_FALSE(main_shader_db_loaded());
        engine.update();
    }
    EXPECT_EQ(NyxaEngine::get_instance(), nullptr);
}

class EngineRootTest : public RenderContextTest {
protected:
    void TearDown() override {
        AREngineConfigs::get_instance()->set_config_int(CFG_GLOBAL_MSAA, 0);
        RenderContextTest::TearDown();
    }
};

TEST_F(EngineRootTest, DatabasesLoadOnTheIoThreadThenFramesRunAndTeardownLeavesNothing) {
    AREngineConfigs::get_instance()->set_config_int(CFG_GLOBAL_MSAA, MSAA_4X);
    ContextDispatcher::get_instance();
    NyxaEngine* engine = nullptr;
    on_gl([&] {
        // Holding the frame lock keeps the IO job from loading anything yet.
        std::lock_guard<std::recursive_mutex> frame_lock(gfx::frame_mutex());
        engine = new NyxaEngine(32, 24, nullptr, nullptr, 0);
        EXPECT_FALSE(main_shader_db_loaded());
    });
    ContextDispatcher::flush_instance();
    EXPECT_TRUE(main_shader_db_loaded());
    const gfx::Resolution resolution = gfx::get_resolution();
    EXPECT_EQ(resolution.width, 32u);
    EXPECT_EQ(resolution.height, 24u);
    EXPECT_EQ(resolution.reset_flags, 32u);
    EXPECT_EQ(NyxaRenderSystem::get_instance()->get_width(), 32);
    ASSERT_NE(NyxaRenderSystem::get_instance()->get_shader_database(1), nullptr);
    // The slot is taken modulo 2; the case's database starts empty.
    EXPECT_EQ(NyxaRenderSystem::get_instance()->get_shader_database(3),
              NyxaResourceSystem::get_instance()->find_database("UserCustomShaderDB"));
    EXPECT_FALSE(NyxaRenderSystem::get_instance()->get_shader_database(1)->has_programs());
    EXPECT_EQ(NyxaRenderSystem::get_instance()->get_shader_database(0),
              NyxaResourceSystem::get_instance()->find_database("MainShaderDB"));

    on_gl([&] {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        GLuint sampler = 0;
        glGenSamplers(1, &sampler);
        glBindSampler(5, sampler);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        engine->update();
        GLint bound = -1, bound_sampler = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        glActiveTexture(GL_TEXTURE5);
        glGetIntegerv(GL_SAMPLER_BINDING, &bound_sampler);
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(bound_sampler, 0);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDeleteBuffers(1, &buffer);
        glDeleteSamplers(1, &sampler);
        delete engine;
    });
    EXPECT_EQ(NyxaEngine::get_instance(), nullptr);
    EXPECT_EQ(NyxaRenderSystem::get_instance(), nullptr);
    EXPECT_EQ(NyxaResourceSystem::get_instance(), nullptr);
    EXPECT_EQ(NyxaEngine::get_chain_head(), nullptr);
    EXPECT_FALSE(main_shader_db_loaded());
    EXPECT_EQ(gfx::get_stats().gl_objects, 0u);
}

// A system after the resource system, seeing what the systems before it did.
class ProbeSystem : public TExeNode<ProbeSystem, SystemType> {
public:
    ProbeSystem() : TExeNode(SystemType(3)) {}
    void update() override {
        // The render system finished the frame and reset GL before passing the update on.
        depth_test_after_frame = glIsEnabled(GL_DEPTH_TEST);
        ++updates;
        SystemNode::update();
    }
    void shutdown() override {
        // Later systems shut down before the render system lets its databases go.
        main_database_at_shutdown = NyxaRenderSystem::get_instance()->get_shader_database(0) != nullptr;
        SystemNode::shutdown();
    }
    static inline int updates = 0;
    static inline bool depth_test_after_frame = true;
    static inline bool main_database_at_shutdown = false;
};

TEST_F(EngineRootTest, UpdateRunsTheRenderSystemFirstAndShutdownRunsItLast) {
    ContextDispatcher::get_instance();
    ProbeSystem::updates = 0;
    std::unique_ptr<NyxaEngine> engine;
    on_gl([&] { engine = std::make_unique<NyxaEngine>(16, 16, nullptr, nullptr, 0); });
    ContextDispatcher::flush_instance();
    on_gl([&] {
        new ProbeSystem();
        ASSERT_EQ(NyxaRenderSystem::get_instance()->get_next()->get_next()->get_type(), SystemType(3));
        glEnable(GL_DEPTH_TEST);
        engine->update();
        EXPECT_EQ(ProbeSystem::updates, 1);
        EXPECT_FALSE(ProbeSystem::depth_test_after_frame);
        engine.reset();
    });
    EXPECT_TRUE(ProbeSystem::main_database_at_shutdown);
}

}  // namespace
}  // namespace ae::test
