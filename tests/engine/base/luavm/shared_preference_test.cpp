/*
 * Tests that SharedPreference passes reads and writes, keyed by scope and key, to the store
 * supplied by the script host. Without a store, a write is lost and a read gives an empty string.
 * MemoryPreferences stands in for the platform store with a map keyed on (scope, key).
 */
#include "engine/base/luavm/shared_preference.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/base/bridge/ar_preference_interface.h"
#include "engine/base/luavm/script_host.h"

namespace {

class MemoryPreferences : public ae::ARPreferenceInterface {
public:
    void set_value(int scope, const std::string& key, const std::string& value) override {
        values[{scope, key}] = value;
    }
    // operator[] on a missing pair inserts and returns an empty string.
    std::string get_value(int scope, const std::string& key) override { return values[{scope, key}]; }
    std::map<std::pair<int, std::string>, std::string> values;
};

TEST(SharedPreferenceTest, PassesThroughToThePlatformStoreWhenThereIsOne) {
    ae::SharedPreference::set_value(1, "k", "lost");
    EXPECT_EQ(ae::SharedPreference::get_value(1, "k"), "");

    MemoryPreferences store;
    ae::set_script_host({nullptr, [&store] { return &store; }});
    ae::SharedPreference::set_value(1, "k", "v1");
    ae::SharedPreference::set_value(2, "k", "v2");
    EXPECT_EQ(ae::SharedPreference::get_value(1, "k"), "v1");
    EXPECT_EQ(ae::SharedPreference::get_value(2, "k"), "v2");
    // Scopes 1 and 2 make separate entries under the same key.
    EXPECT_EQ(store.values.size(), 2u);
    ae::set_script_host({});
}

}  // namespace
