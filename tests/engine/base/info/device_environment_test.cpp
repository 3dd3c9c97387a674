/*
 * Checks that collect_device_info fills a MapData from system properties and the AREngineConfigs
 * singleton, overwriting the keys it writes and leaving other keys alone, and what it writes when
 * no property is set.
 */
#include "engine/base/info/device_environment.h"

#include <gtest/gtest.h>

#include "engine/base/bridge/map_data.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "host/system_properties.h"

namespace {

TEST(DeviceEnvironment, CopiesDeviceValuesIntoTheEnvironment) {
    ae::host::set_system_property("ro.build.version.release", "13");
    ae::AREngineConfigs* configs = ae::AREngineConfigs::get_instance();
    // Grades arrive as words and are read back as integers, so "high" becomes 3 and "low" becomes
    // 1, while the scores are copied as given.
    configs->update_config(R"({"customize":{"render":{"global":{"device_name":"Pixel 7","cpu_grade":"high",
        "gpu_grade":"low"}}},"common":{"cpu_score":9100,"gpu_score":7300}})");
    configs->set_config_float_runtime(ae::CFG_DEVICE_TOTAL_MEMORY, 5744.5f);
    configs->set_config_string_runtime(ae::CFG_GRAPHIC_API_VERSION, "OpenGL ES 3.2");

    ae::MapData environment;
    // A key the collector writes is overwritten, so "stale" gives way to "13", while "kept" shows
    // that keys it does not write survive.
    environment.put_string("os_version", "stale");
    environment.put_string("kept", "yes");
    ae::collect_device_info(environment);

    EXPECT_EQ(environment.get_string("os_version"), "13");
    EXPECT_EQ(environment.get_string("device_name"), "Pixel 7");
    ASSERT_NE(environment.get_float("device_memory"), nullptr);
    EXPECT_FLOAT_EQ(*environment.get_float("device_memory"), 5744.5f);
    EXPECT_EQ(environment.get_string("graphic_api_version"), "OpenGL ES 3.2");
    EXPECT_EQ(environment.get_int_or("cpu_grade", -1), 3);
    EXPECT_EQ(environment.get_int_or("gpu_grade", -1), 1);
    EXPECT_EQ(environment.get_int_or("cpu_score", -1), 9100);
    EXPECT_EQ(environment.get_int_or("gpu_score", -1), 7300);
    EXPECT_EQ(environment.get_string("kept"), "yes");
    // Properties are process-wide, so they are cleared for the tests that follow.
    ae::host::clear_system_properties();
}

TEST(DeviceEnvironment, UnsetDeviceValuesAreNeutral) {
    ae::MapData environment;
    ae::collect_device_info(environment);
    // Without the property, os_version must still be present as an empty string; a missing key
    // would yield "absent" and fail.
    EXPECT_EQ(environment.get_string_p("os_version") ? *environment.get_string_p("os_version") : "absent", "");
    EXPECT_EQ(environment.get_string("device_name"), "");
    ASSERT_NE(environment.get_float("device_memory"), nullptr);
    EXPECT_EQ(*environment.get_float("device_memory"), 0.0f);
    EXPECT_EQ(environment.get_int_or("cpu_score", -1), 8200);
}

}  // namespace
