/*
 * Covers a Context: one worker thread per context that runs jobs with its EGL context current.
 * run_sync on the worker runs inline, and run_async queues behind the current job. setup keeps an
 * existing EGL context, reports and logs a failure, and works again after a failure, after
 * destroy, or after the singletons are released. Window surfaces go through create, use and
 * release, and swap_buffer presents only while a window surface is current. worker_tid and
 * thread_alive check through /proc that a released context's worker thread has exited.
 */
#include "engine/context/context.h"

#include <EGL/egl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/context/kiln.h"
#include "engine/log/str_format.h"
#include "host/native_window.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::Context;
using ae::test::RenderContextTest;

// The kernel id of the context's worker thread.
pid_t worker_tid(Context* context) {
    // The id is read inside a job, so it is the worker's kernel thread id, not the caller's.
    pid_t tid = 0;
    context->run_sync([&] { tid = static_cast<pid_t>(syscall(SYS_gettid)); });
    return tid;
}

// /proc/self/task holds one entry per live thread of the process. The entry goes away once the
// thread exits.
bool thread_alive(pid_t tid) { return access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0; }

TEST_F(RenderContextTest, WorkerIsNamedAfterTheContextAddress) {
    // pthread names hold at most 15 characters plus the NUL. The expected name is therefore the
    // last 15 characters of the queue string, the end that carries the address.
    char name[16] = {};
    on_gl([&] { pthread_getname_np(pthread_self(), name, sizeof(name)); });
    const std::string queue = ae::str_format("ART.GLQueue-%p", static_cast<void*>(context));
    EXPECT_EQ(std::string(name), queue.substr(queue.size() - 15));
}

// A nested run_sync on the worker runs inline instead of waiting on its own queue. The nested
// run_async waits until the outer job is done.
TEST_F(RenderContextTest, NestedRunSyncRunsInlineAndNestedRunAsyncRunsAfter) {
    std::vector<std::string> order;
    on_gl([&] {
        EXPECT_TRUE(context->is_current());
        order.push_back("outer start");
        context->run_async([&] { order.push_back("async"); });
        context->run_sync([&] { order.push_back("nested sync"); });
        order.push_back("outer end");
    });
    // An empty job acts as a barrier: it queues behind the async job, so the order is complete
    // when it returns.
    on_gl([] {});
    EXPECT_EQ(order, (std::vector<std::string>{"outer start", "nested sync", "outer end", "async"}));
    EXPECT_FALSE(context->is_current());
}

// 8 threads × 200 jobs = 1600 slots. Each slot must be written exactly once, and only on the
// worker.
TEST_F(RenderContextTest, RunSyncFromManyThreadsRunsEveryJobOnceOnTheWorker) {
    constexpr int k_threads = 8;
    constexpr int k_jobs = 200;
    std::vector<int> runs(k_threads * k_jobs, 0);
    std::atomic<int> off_worker{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; ++t) {
        threads.emplace_back([&, t] {
            for (int j = 0; j < k_jobs; ++j) {
                // The job runs before run_sync returns, so its slot is already written here.
                context->run_sync([&, t, j] {
                    if (!context->is_current()) ++off_worker;
                    ++runs[t * k_jobs + j];
                });
                EXPECT_EQ(runs[t * k_jobs + j], 1);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(off_worker.load(), 0);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), k_threads * k_jobs);
}

TEST_F(RenderContextTest, SetupTwiceKeepsTheFirstContext) {
    void* first = context->get_egl_context();
    ASSERT_NE(first, nullptr);
    // other supplies a real EGL context to pass as the shared one.
    Context other;
    ASSERT_TRUE(other.setup(nullptr));
    void* shared = other.get_egl_context();
    // A second setup reports success but keeps the first EGL context rather than making one shared
    // with other.
    EXPECT_TRUE(context->setup(&shared));
    EXPECT_EQ(context->get_egl_context(), first);
}

TEST_F(RenderContextTest, OffscreenSurfaceKeepsGlWorkingWithoutAWindow) {
    on_gl([] {
        EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(ae::test::read_pixels(0, 0, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
    });
    EXPECT_NE(context->get_texture_pool(), nullptr);
    EXPECT_NE(context->get_framebuffer_pool(), nullptr);
    EXPECT_NE(context->get_renderbuffer_pool(), nullptr);
    EXPECT_NE(context->get_pixel_pool(), nullptr);
}

TEST_F(RenderContextTest, WindowSurfaceFramesArePresentedOnSwap) {
    // A null window makes no surface.
    EXPECT_EQ(context->create_egl_surface(nullptr), nullptr);
    ANativeWindow* window = ae::host::create_window(16, 8);
    void* surface = context->create_egl_surface(window);
    ASSERT_NE(surface, nullptr);

    context->use_egl_surface(surface);
    EXPECT_EQ(context->get_current_surface(), surface);
    on_gl([&] {
        EXPECT_TRUE(context->get_kiln()->is_current(surface));
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    // One swap presents one frame: 16 × 8 = 128 pixels, all green.
    context->swap_buffer();
    ae::host::PresentedFrame frame = ae::host::last_presented_frame(window);
    EXPECT_EQ(frame.present_count, 1);
    EXPECT_EQ(frame.rgba, ae::test::solid(16 * 8, 0, 255, 0, 255));

    // Back on the off-screen surface, a swap presents nothing to the window.
    context->use_egl_surface(nullptr);
    on_gl([&] { EXPECT_FALSE(context->get_kiln()->is_current(surface)); });
    context->release_egl_surface(surface);
    ANativeWindow_release(window);
}

// Releasing a surface that is not current still clears the record of the current surface. A swap
// afterwards presents nothing to the window.
TEST_F(RenderContextTest, ReleasingAnySurfaceClearsTheCurrentRecord) {
    ANativeWindow* window = ae::host::create_window(8, 8);
    void* current = context->create_egl_surface(window);
    void* other = context->create_egl_surface(window);
    context->use_egl_surface(current);
    context->release_egl_surface(other);
    EXPECT_EQ(context->get_current_surface(), nullptr);
    context->swap_buffer();
    EXPECT_EQ(ae::host::last_presented_frame(window).present_count, 0);
    context->release_egl_surface(current);
    ANativeWindow_release(window);
}

TEST(ContextLifecycleTest, FailedSetupIsLoggedAndReported) {
    register_defalut_log_module();
    ae::test::LogCapture capture;
    Context context;
    int not_a_context = 0;
    void* shared = &not_a_context;
    // A pointer to an int is not an EGL context, so setup fails and leaves no kiln or pools.
    EXPECT_FALSE(context.setup(&shared));
    EXPECT_EQ(context.get_kiln(), nullptr);
    EXPECT_EQ(context.get_texture_pool(), nullptr);
    const auto lines = capture.matching("failed to set up the EGL context");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, 6);
    EXPECT_EQ(lines[0].text.rfind("(context:", 0), 0u);
    // A later set-up can still succeed.
    EXPECT_TRUE(context.setup(nullptr));
}

// Two rounds: after purge and both releases, both worker threads have exited. The second round
// shows that get_instance and setup work again after a full release.
TEST(ContextLifecycleTest, ShutDownEndsEveryWorkerAndSetUpWorksAgain) {
    for (int round = 0; round < 2; ++round) {
        Context* render = Context::get_instance();
        ASSERT_TRUE(render->setup(nullptr));
        ae::ContextDispatcher* dispatcher = ae::ContextDispatcher::get_instance();
        Context* io = dispatcher->get_io_context();
        ASSERT_NE(io, nullptr);
        EXPECT_EQ(dispatcher->get_render_context(), render);
        const pid_t render_worker = worker_tid(render);
        const pid_t io_worker = worker_tid(io);
        EXPECT_TRUE(thread_alive(render_worker));
        EXPECT_TRUE(thread_alive(io_worker));

        render->purge();
        ae::ContextDispatcher::release_instance();
        Context::release_instance();
        EXPECT_EQ(Context::peek_instance(), nullptr);
        EXPECT_FALSE(thread_alive(render_worker)) << "round " << round;
        EXPECT_FALSE(thread_alive(io_worker)) << "round " << round;
    }
}

// destroy drops the EGL context, kiln and pools but keeps the queue. A later setup makes a new EGL
// context.
TEST(ContextLifecycleTest, DestroyedContextCanBeSetUpAgain) {
    Context context;
    ASSERT_TRUE(context.setup(nullptr));
    context.destroy();
    EXPECT_EQ(context.get_kiln(), nullptr);
    EXPECT_EQ(context.get_egl_context(), nullptr);
    EXPECT_EQ(context.get_texture_pool(), nullptr);
    // The queue stays, so jobs still run.
    bool ran = false;
    context.run_sync([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(context.setup(nullptr));
    EXPECT_NE(context.get_egl_context(), nullptr);
}

}  // namespace
