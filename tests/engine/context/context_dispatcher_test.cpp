/*
 * Covers the ContextDispatcher singleton, which pairs the render Context singleton with its own IO
 * context holding a different EGL context. run_sync and run_async route a job to the render or IO
 * worker by ContextType, and any other type goes to the render context. The tests check that a
 * texture uploaded on the IO context reads back on the render context, and that run_async calls
 * its block on the caller before returning. flush_instance waits for queued jobs. Releasing the
 * dispatcher leaves the render Context alive, so Context::release_instance is a separate last
 * step.
 */
#include "engine/context/context_dispatcher.h"

#include <future>
#include <mutex>
#include <vector>

#include "engine/gl_objects/texture_object.h"
#include "support/gl_test_support.h"

namespace {

using ae::Context;
using ae::ContextDispatcher;
using ae::test::RenderContextTest;

// Not a fixture test, so the test creates and releases both singletons itself. The render context
// must keep drawing after the dispatcher is gone.
TEST(ContextDispatcherTest, MakingItSetsUpAnUnsharedRenderContextAndAnIoContext) {
    ContextDispatcher* dispatcher = ContextDispatcher::get_instance();
    ASSERT_NE(dispatcher, nullptr);
    Context* render = Context::peek_instance();
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(dispatcher->get_render_context(), render);
    EXPECT_NE(render->get_egl_context(), nullptr);
    ASSERT_NE(dispatcher->get_io_context(), nullptr);
    EXPECT_NE(dispatcher->get_io_context()->get_egl_context(), render->get_egl_context());
    ContextDispatcher::release_instance();
    // The render context outlives the dispatcher, and its display outlives the IO context's.
    EXPECT_EQ(Context::peek_instance(), render);
    render->run_sync([] {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(ae::test::read_pixels(0, 0, 1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    });
    Context::release_instance();
}

// Flushing with no dispatcher must not create one or the render context.
TEST(ContextDispatcherTest, FlushWithoutADispatcherMakesNothing) {
    ContextDispatcher::flush_instance();
    EXPECT_EQ(Context::peek_instance(), nullptr);
}

TEST_F(RenderContextTest, TextureFilledOnTheIoContextReadsBackOnTheRenderContext) {
    ContextDispatcher* dispatcher = ContextDispatcher::get_instance();
    std::vector<uint8_t> pixels;
    // 16 RGBA pixels for a 4x4 texture: red rises by 16 per pixel and blue falls by 1, so each
    // pixel differs.
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {uint8_t(i * 16), 40, uint8_t(255 - i), 255});
    ae::TextureObject::Attributes attributes = ae::TextureObject::_s_default_texture_attributes;
    ae::TextureObject texture(4, 4, false, &attributes);
    texture.upload_pixels(pixels.data());

    // The texture name is read on the IO worker and then used on the render worker.
    unsigned name = 0;
    dispatcher->run_sync(
        [&] {
            EXPECT_TRUE(dispatcher->get_io_context()->is_current());
            name = texture.get_texture();
            // The render worker sees the upload only once the IO context's commands are done.
            glFinish();
        },
        ae::CONTEXT_IO);
    dispatcher->run_sync(
        [&] {
            EXPECT_TRUE(context->is_current());
            EXPECT_EQ(ae::test::read_texture(name, 4, 4), pixels);
        },
        ae::CONTEXT_RENDER);
    // Deleted on the render worker, which shares the texture.
    on_gl([&] { texture.set_texture(0, 0, 0, GL_TEXTURE_2D); glDeleteTextures(1, &name); });
}

// Type 7 is none of the named types and lands on the render context.
TEST_F(RenderContextTest, RunSyncPicksTheContextByType) {
    ContextDispatcher* dispatcher = ContextDispatcher::get_instance();
    struct Case {
        ae::ContextType type;
        Context* expected;
    };
    for (const Case& c : {Case{ae::CONTEXT_RENDER, context}, Case{ae::CONTEXT_IO, dispatcher->get_io_context()},
                          Case{static_cast<ae::ContextType>(7), context}}) {
        bool on_expected = false;
        dispatcher->run_sync([&] { on_expected = c.expected->is_current(); }, c.type);
        EXPECT_TRUE(on_expected) << "type " << c.type;
    }
}

TEST_F(RenderContextTest, RunAsyncCallsItsBlockRightAfterPosting) {
    ContextDispatcher* dispatcher = ContextDispatcher::get_instance();
    for (ae::ContextType type : {ae::CONTEXT_RENDER, ae::CONTEXT_IO}) {
        std::promise<void> gate;
        // The job holds its own copy of the future and waits on it. "job" can therefore only be
        // noted after the caller notes "returned" and opens the gate.
        std::shared_future<void> opened = gate.get_future().share();
        std::mutex mutex;
        std::vector<std::string> order;
        auto note = [&](const char* what) {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(what);
        };
        dispatcher->run_async(
            [&, opened] {
                opened.wait();
                note("job");
            },
            [&] { note("block"); }, type);
        note("returned");
        gate.set_value();
        // Waits for the job, which uses this iteration's locals by reference.
        ContextDispatcher::flush_instance();
        EXPECT_EQ(order, (std::vector<std::string>{"block", "returned", "job"})) << "type " << type;
    }
}

// An empty block throws std::bad_function_call out of run_async. The flush then runs anything
// already queued before the fixture ends.
TEST_F(RenderContextTest, RunAsyncWithAnEmptyBlockThrows) {
    ContextDispatcher* dispatcher = ContextDispatcher::get_instance();
    EXPECT_THROW(dispatcher->run_async([] {}, ae::Block<void()>(), ae::CONTEXT_RENDER), std::bad_function_call);
    ContextDispatcher::flush_instance();
}

}  // namespace
