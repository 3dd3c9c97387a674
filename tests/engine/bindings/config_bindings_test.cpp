// Engine configuration and platform preferences read and changed by scripts.
#include <gtest/gtest.h>

#include <map>

#include "app_script.h"
#include "engine/base/bridge/ar_preference_interface.h"
#include "engine/base/grade/ar_engine_configs.h"

namespace ae::test {
namespace {

// Setup and teardown both drop the configs singleton, so each test starts from the defaults and no
// runtime change carries over into the next test.
class ConfigBindings : public AppScriptTest {
protected:
    void SetUp() override {
        AppScriptTest::SetUp();
        AREngineConfigs::destroy_instance();
    }
    void TearDown() override {
        AREngineConfigs::destroy_instance();
        AppScriptTest::TearDown();
    }
};

// An unknown id (99) reads as 0, and the default MSAA reads the same as ae.MSAA_4X. The int
// runtime setter truncates 2.9 to 2, as the expected text shows.
TEST_F(ConfigBindings, DefaultsConstantsAndRuntimeChanges) {
    ASSERT_TRUE(run(R"(
        local c = ae.AREngineConfigs:get_instance()
        defaults = table.concat({c:get_config_int(ae.CFG_GLOBAL_MSAA), ae.MSAA_4X, ae.MSAA_2X, ae.MSAA_16X,
                                 c:get_config_int(ae.CFG_CHIP_SCORE), c:get_config_float(ae.CFG_GLOBAL_RESOLUTION),
                                 "[" .. c:get_config_string(ae.CFG_DEVICE_NAME) .. "]", c:get_config_int(99)}, ",")
        c:set_config_int_runtime(ae.CFG_GLOBAL_MSAA, ae.MSAA_2X)
        c:set_config_int_runtime(5, 2.9)
        c:set_config_float_runtime(ae.CFG_CPU_GRADE, 3.5)
        c:set_config_string_runtime(ae.CFG_DEVICE_NAME, "phone")
        changed = table.concat({c:get_config_int(ae.CFG_GLOBAL_MSAA), c:get_config_int(5),
                                c:get_config_float(ae.CFG_CPU_GRADE), c:get_config_string(ae.CFG_DEVICE_NAME)}, ",")
    )"));
    EXPECT_EQ(global("defaults"), "32,32,16,64,8200,1280,[],0");
    EXPECT_EQ(global("changed"), "16,2,3.5,phone");
    // Besides storing the value, the runtime setter marks the key as changed, which the C++ side
    // can query.
    EXPECT_TRUE(AREngineConfigs::get_instance()->is_changed_at_runtime(CFG_GLOBAL_MSAA));
}

TEST_F(ConfigBindings, GettersConvertNumbersAcrossKindsByValue) {
    ASSERT_TRUE(run(R"(
        local c = ae.AREngineConfigs:get_instance()
        c:set_config_float_runtime(ae.CFG_CPU_GRADE, 3.75)
        c:set_config_float_runtime(ae.CFG_GPU_GRADE, -2.5)
        r = table.concat({c:get_config_int(ae.CFG_CPU_GRADE), c:get_config_int(ae.CFG_GPU_GRADE),
                          c:get_config_float(ae.CFG_CHIP_SCORE), c:get_config_int(ae.CFG_EFFECT_SHADOW_MAP_SIZE),
                          "[" .. c:get_config_string(ae.CFG_CHIP_SCORE) .. "]"}, ",")
        c:set_config_string_runtime(ae.CFG_GLOBAL_MSAA, "4x")
        text_as_number = c:get_config_int(ae.CFG_GLOBAL_MSAA)
    )"));
    EXPECT_EQ(global("r"), "3,-2,8200,1024,[]");
    EXPECT_EQ(global("text_as_number"), "0");
}

// Keeps preferences in a map keyed by the type's decimal text followed by the key, so type 2 with
// key '12' is stored under '212'.
class MemoryPreferences : public ARPreferenceInterface {
public:
    void set_value(int type, const std::string& key, const std::string& value) override {
        values[std::to_string(type) + key] = value;
    }
    // operator[] inserts an empty entry for a missing key, so an unknown preference reads as ''.
    std::string get_value(int type, const std::string& key) override { return values[std::to_string(type) + key]; }
    std::map<std::string, std::string> values;
};

// With no platform store, set_value returns its key and value, and get_value returns an empty
// value followed by the key. Calling get_value through an instance instead of the class table is
// refused and yields nil.
TEST_F(ConfigBindings, PreferencesGoThroughThePlatformStoreWhenThereIsOne) {
    LogCapture log;
    ASSERT_TRUE(run(R"(
        k1, v1 = ae.SharedPreference:set_value(0, "k", "v")
        got, key = ae.SharedPreference:get_value(0, "k")
        on_instance = ae.SharedPreference.get_value(ae.SharedPreference(), 0, "k")
    )"));
    EXPECT_EQ(global("k1") + global("v1") + "|" + global("got") + "|" + global("key"), "kv||k");
    EXPECT_EQ(global("on_instance"), "nil");
    EXPECT_TRUE(log.contains("'get_value'.'|argument type:ae::SharedPreference|argument #1|"));

    MemoryPreferences store;
    // Swaps in a host that supplies this fixture's VM and the memory store. The numeric key 12
    // passed by the script is stored as its text.
    set_script_host({[this] { return vm.get(); }, [&store] { return &store; }});
    ASSERT_TRUE(run(R"(
        ae.SharedPreference:set_value(2, 12, "twelve")
        got = ae.SharedPreference:get_value(2, "12")
    )"));
    EXPECT_EQ(store.values["212"], "twelve");
    EXPECT_EQ(global("got"), "twelve");
}

}  // namespace
}  // namespace ae::test
