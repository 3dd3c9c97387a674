/*
 * Tests Kiln, which makes an EGL context on the default display, chooses configs for ES 2 or ES 3,
 * and creates, queries, makes current and releases surfaces. The interposed eglChooseConfig
 * records every attribute list before passing the call on to the driver, so tests can check what
 * Kiln asked for, not only what it got. Tests that draw make a surface current, clear it and read
 * a pixel back through clear_and_read.
 */
#include "engine/context/kiln.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "host/egl_platform.h"
#include "host/native_window.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

// The attribute lists given to eglChooseConfig, recorded on their way to the driver: this
// platform's one config answers ES 2 and ES 3 requests alike, so only the request tells them apart.
std::mutex g_config_requests_mutex;
// Each entry maps an attribute name to its value for one eglChooseConfig call; guarded by
// g_config_requests_mutex, since calls may come from any thread.
std::vector<std::map<EGLint, EGLint>> g_config_requests;

// Defined with C linkage in the test binary, so the dynamic linker resolves Kiln's calls to this
// function first; RTLD_NEXT then finds the driver's own.
extern "C" EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs,
                                      EGLint size, EGLint* count) {
    using Choose = EGLBoolean (*)(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*);
    // Resolved once, on the first call.
    static const auto driver = reinterpret_cast<Choose>(dlsym(RTLD_NEXT, "eglChooseConfig"));
    std::map<EGLint, EGLint> request;
    // Attributes come as name-value pairs ending at EGL_NONE; a null list gives an empty request.
    for (const EGLint* a = attributes; a && a[0] != EGL_NONE; a += 2) request[a[0]] = a[1];
    {
        std::lock_guard<std::mutex> lock(g_config_requests_mutex);
        g_config_requests.push_back(std::move(request));
    }
    return driver(display, attributes, configs, size, count);
}

namespace {

using ae::Kiln;

// Clears the current draw surface to one colour and reads one pixel back.
std::vector<uint8_t> clear_and_read(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return ae::test::read_pixels(0, 0, 1, 1);
}

TEST(KilnTest, FlagsChooseTheContextVersion) {
    struct Case {
        int flags;
        int version;
    };
    // This platform offers ES 3, so asking for it gets it; the default stays on ES 2.
    for (const Case& c : {Case{0, 2}, Case{Kiln::FLAG_TRY_GLES3, 3}}) {
        // A null share context, so each case makes a context of its own.
        Kiln kiln(nullptr, c.flags);
        ASSERT_NE(kiln.get_egl_context(), nullptr) << "flags " << c.flags;
        EXPECT_EQ(kiln.get_gl_version(), c.version) << "flags " << c.flags;
    }
}

TEST(KilnTest, ConfigRenderableTypeFollowsTheVersion) {
    Kiln kiln;
    struct Case {
        int version;
        EGLint required_bits;
    };
    for (const Case& c : {Case{2, EGL_OPENGL_ES2_BIT}, Case{3, EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT_KHR}}) {
        // Flags 0 with an explicit version; the config must carry at least the renderable bits
        // that version needs.
        void* config = kiln.get_config(0, c.version);
        ASSERT_NE(config, nullptr) << "version " << c.version;
        EGLint renderable = 0;
        eglGetConfigAttrib(ae::host::egl_default_display(), config, EGL_RENDERABLE_TYPE, &renderable);
        EXPECT_EQ(renderable & c.required_bits, c.required_bits) << "version " << c.version;
    }
}

TEST(KilnTest, ConfigRequestNamesTheVersionAndTheRecordableFlag) {
    Kiln kiln;
    struct Case {
        int flags;
        int version;
        EGLint renderable;
        bool recordable;
    };
    const Case cases[] = {
        {0, 2, EGL_OPENGL_ES2_BIT, false},
        {0, 3, EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT_KHR, false},
        {Kiln::FLAG_RECORDABLE, 2, EGL_OPENGL_ES2_BIT, true},
        {Kiln::FLAG_RECORDABLE, 3, EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT_KHR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags) + ", version " + std::to_string(c.version));
        {
            std::lock_guard<std::mutex> lock(g_config_requests_mutex);
            // Cleared before each call, so the single request left afterwards is the one this
            // get_config made.
            g_config_requests.clear();
        }
        kiln.get_config(c.flags, c.version);
        std::lock_guard<std::mutex> lock(g_config_requests_mutex);
        ASSERT_EQ(g_config_requests.size(), 1u);
        const std::map<EGLint, EGLint>& request = g_config_requests[0];
        ASSERT_EQ(request.count(EGL_RENDERABLE_TYPE), 1u);
        EXPECT_EQ(request.at(EGL_RENDERABLE_TYPE), c.renderable);
        // Recordable counts only when the attribute is present and EGL_TRUE; absent or false must
        // match a case without FLAG_RECORDABLE.
        EXPECT_EQ(request.count(EGL_RECORDABLE_ANDROID) == 1 && request.at(EGL_RECORDABLE_ANDROID) == EGL_TRUE,
                  c.recordable);
        for (EGLint size : {EGL_RED_SIZE, EGL_GREEN_SIZE, EGL_BLUE_SIZE, EGL_ALPHA_SIZE}) {
            // An absent size attribute reads as 0 and fails: every colour channel, alpha included,
            // must be asked for at 8 bits.
            EXPECT_EQ(request.count(size) ? request.at(size) : 0, 8) << "size attribute " << size;
        }
    }
}

TEST(KilnTest, LogsTheClientVersionOfANewContext) {
    register_defalut_log_module();
    // Debug level is switched on so the context creation line is logged at all.
    g_log_level_switch[LEVEL_DEBUG] = 1;
    ae::test::LogCapture capture;
    Kiln kiln;
    const auto lines = capture.matching("EGLContext created, client version 2");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "[FilterFramework]");
    EXPECT_EQ(lines[0].text, "EGLContext created, client version 2");
}

TEST(KilnTest, SecondInitKeepsTheFirstContextAndInitAfterDestroyMakesANewOne) {
    Kiln kiln;
    void* first = kiln.get_egl_context();
    ASSERT_NE(first, nullptr);
    // A second init while a context exists reports false and keeps the first context.
    EXPECT_FALSE(kiln.init(nullptr, 0));
    EXPECT_EQ(kiln.get_egl_context(), first);

    kiln.destroy();
    EXPECT_EQ(kiln.get_egl_context(), nullptr);
    // After destroy the version reads -1, the same value as a failed init.
    EXPECT_EQ(kiln.get_gl_version(), -1);
    EXPECT_TRUE(kiln.init(nullptr, 0));
    EXPECT_NE(kiln.get_egl_context(), nullptr);
    EXPECT_EQ(kiln.get_gl_version(), 2);
}

TEST(KilnTest, InitReportsFalseWhenNoContextCanBeMade) {
    // A share context that does not exist makes context creation fail on every config.
    int not_a_context = 0;
    // The address of a plain int stands where a context handle is expected, so every
    // eglCreateContext call rejects it.
    Kiln kiln(&not_a_context, 0);
    EXPECT_EQ(kiln.get_egl_context(), nullptr);
    EXPECT_EQ(kiln.get_gl_version(), -1);
    // Nothing is held, so a later init may still succeed.
    EXPECT_TRUE(kiln.init(nullptr, 0));
}

TEST(KilnTest, EndingOneContextLeavesAnotherOnTheSameDisplayWorking) {
    Kiln survivor;
    void* surface = survivor.create_offscreen_surface(8, 8);
    {
        // other shares survivor's context on the same display; its destruction at the end of this
        // scope must not tear down what survivor still uses.
        Kiln other(survivor.get_egl_context(), 0);
        ASSERT_NE(other.get_egl_context(), nullptr);
    }
    survivor.make_current(surface);
    ASSERT_TRUE(survivor.is_current(surface));
    // Green cleared and read back as 0, 255, 0, 255 proves survivor's context still draws after
    // other ended.
    EXPECT_EQ(clear_and_read(0.0f, 1.0f, 0.0f), (std::vector<uint8_t>{0, 255, 0, 255}));
    survivor.make_nothing_current();
    survivor.release_surface(surface);
}

TEST(KilnTest, SurfacesAnswerQueriesAndCurrencyIsPerThread) {
    Kiln kiln;
    void* surface = kiln.create_offscreen_surface(32, 16);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(kiln.query_surface(surface, EGL_WIDTH), 32);
    EXPECT_EQ(kiln.query_surface(surface, EGL_HEIGHT), 16);
    // A null surface answers 0 rather than failing.
    EXPECT_EQ(kiln.query_surface(nullptr, EGL_WIDTH), 0);
    EXPECT_NE(kiln.query_string(EGL_VERSION), nullptr);

    EXPECT_FALSE(kiln.is_current(surface));
    kiln.make_current(surface);
    EXPECT_TRUE(kiln.is_current(surface));
    bool current_elsewhere = true;
    // Currency is per thread: a new thread has no current context, so it sees false even while the
    // test thread has the surface current.
    std::thread([&] { current_elsewhere = kiln.is_current(surface); }).join();
    EXPECT_FALSE(current_elsewhere);

    kiln.make_nothing_current();
    EXPECT_FALSE(kiln.is_current(surface));
    kiln.release_surface(surface);
}

TEST(KilnTest, PresentationTimeIsAbsentHere) {
    Kiln kiln;
    void* surface = kiln.create_offscreen_surface(4, 4);
    // On this platform's offscreen surface the presentation time cannot be set, so the call
    // reports false.
    EXPECT_FALSE(kiln.set_presentation_time(surface, 1000));
    kiln.release_surface(surface);
}

TEST(KilnTest, WindowSurfaceSwapPresentsItsPixelsToTheWindow) {
    Kiln kiln;
    // A null window gives no surface.
    EXPECT_EQ(kiln.create_window_surface(nullptr), nullptr);

    ANativeWindow* window = ae::host::create_window(24, 12);
    void* surface = kiln.create_window_surface(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(kiln.query_surface(surface, EGL_WIDTH), 24);
    kiln.make_current(surface);
    // The clear fills the whole 24x12 surface with blue; the pixel read only serves as a draw.
    clear_and_read(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(kiln.swap_buffers(surface));

    const ae::host::PresentedFrame frame = ae::host::last_presented_frame(window);
    EXPECT_EQ(frame.present_count, 1);
    EXPECT_EQ(frame.width, 24);
    EXPECT_EQ(frame.height, 12);
    // One swap presents exactly once, and the window holds 24 * 12 opaque blue pixels.
    EXPECT_EQ(frame.rgba, ae::test::solid(24 * 12, 0, 0, 255, 255));

    kiln.make_nothing_current();
    kiln.release_surface(surface);
    ANativeWindow_release(window);
}

}  // namespace
