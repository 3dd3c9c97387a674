/*
 * Tests the device queries: reading a system property along with an error text, the model and OS
 * version, total memory parsed from a memory report, and the graphics API version read from the
 * current GL context. The fixture registers the default log module and sets every log level switch
 * to 1 so the captures below can see the lines. It also clears the fake properties after each test
 * so none leaks into the next.
 */
#include "engine/base/info/device_info.h"

#include <EGL/egl.h>
#include <sys/system_properties.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "host/system_properties.h"
#include "support/test_support.h"

namespace {

class DeviceInfo : public ::testing::Test {
protected:
    void SetUp() override {
        register_defalut_log_module();
        for (uint8_t& level : g_log_level_switch) level = 1;
    }
    void TearDown() override { ae::host::clear_system_properties(); }
};

TEST_F(DeviceInfo, SystemPropertiesAndTheirErrors) {
    ae::host::set_system_property("ro.build.version.release", "13");
    ae::host::set_system_property("ro.product.model", "Pixel 7");
    EXPECT_EQ(ae::get_os_version(), "13");
    EXPECT_EQ(ae::get_device_model(), "Pixel 7");

    std::string error = "stale";
    EXPECT_EQ(ae::pri_get_system_property("ro.product.model", error), "Pixel 7");
    // A successful read clears whatever error text the caller passed in.
    EXPECT_EQ(error, "");
    EXPECT_EQ(ae::pri_get_system_property("ro.missing", error), "");
    // The property name runs straight into "failed" with no space between them, so this
    // expectation must match that text exactly.
    EXPECT_EQ(error, "pri_get_system_property(): get ro.missingfailed ! ");

    ae::host::set_system_property("ro.empty", "");
    EXPECT_EQ(ae::pri_get_system_property("ro.empty", error), "");
    // A property set to the empty string also counts as a failure, so the error text is filled.
    EXPECT_NE(error, "");
}

TEST_F(DeviceInfo, MissingModelIsLoggedMissingOsVersionIsNot) {
    ae::test::LogCapture log;
    EXPECT_EQ(ae::get_os_version(), "");
    // Only the model lookup logs its failure; the OS version lookup stays silent.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(ae::get_device_model(), "");
    EXPECT_TRUE(log.contains("(device_info:"));
    EXPECT_TRUE(log.contains("pri_get_system_property(): get ro.product.modelfailed ! \n"));
}

TEST_F(DeviceInfo, LongPropertyIsCutToThePlatformLimit) {
    ae::host::set_system_property("ro.product.model", std::string(200, 'm'));
    // The platform limit counts the terminating NUL, so a 200-character value comes back cut to
    // PROP_VALUE_MAX - 1 characters.
    EXPECT_EQ(ae::get_device_model(), std::string(PROP_VALUE_MAX - 1, 'm'));
}

TEST_F(DeviceInfo, TotalMemoryFromTheMemoryReport) {
    struct Case {
        const char* report;
        float megabytes;
    };
    // Kilobytes are divided by 1024, so 512 kB gives 0.5 and 16318480 kB gives 15936.0156. A
    // missing MemTotal line, a line with no number, a number too large to read, an empty report
    // and an absent file each give 0.
    const Case cases[] = {
        {"MemTotal:         512 kB\nMemFree: 100 kB\n", 0.5f},
        {"MemFree:  100 kB\nMemTotal:       16318480 kB\n", 15936.0156f},
        {"MemFree:  100 kB\n", 0.0f},
        {"MemTotal:  kB\n", 0.0f},
        {"MemTotal: 99999999999999999999999 kB\n", 0.0f},
        {"", 0.0f},
    };
    ae::test::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write_file("meminfo", c.report);
        EXPECT_FLOAT_EQ(ae::get_total_memory(path), c.megabytes) << c.report;
    }
    EXPECT_EQ(ae::get_total_memory(dir.path() + "/absent"), 0.0f);
}

TEST_F(DeviceInfo, TotalMemoryOfThisMachineIsLoggedAndPositive) {
    ae::test::LogCapture log;
    EXPECT_GT(ae::get_total_memory(), 0.0f);
    EXPECT_TRUE(log.contains("print_device_info RAM信息"));
}

TEST_F(DeviceInfo, GraphicsVersionNeedsACurrentContext) {
    {
        ae::test::LogCapture log;
        // With no current context the query returns an empty string and logs that GL_VERSION was
        // null.
        EXPECT_EQ(ae::get_graphics_api_version(), "");
        EXPECT_TRUE(log.contains("get_graphics_api_version GL_VERSION == NULL"));
    }

    // A surfaceless display with a pbuffer-capable ES 2 config lets a context be made current with
    // no window or surface at all.
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    ASSERT_NE(get_platform_display, nullptr);
    EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
    const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    ASSERT_TRUE(eglChooseConfig(display, config_attributes, &config, 1, &count));
    ASSERT_EQ(count, 1);
    const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
    ASSERT_NE(context, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context));

    // rfind from position 0 can only match at the start, so this checks that the version begins
    // with "OpenGL ES ".
    EXPECT_EQ(ae::get_graphics_api_version().rfind("OpenGL ES ", 0), 0u);

    // The context is released and destroyed so that no context stays current after the test.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    // No eglTerminate: this is the process's one surfaceless display, which the engine's contexts
    // use too, and the driver does not count initialisations, so terminating it would end it for
    // them as well.
}

}  // namespace
