/*
 * Checks PropertyHelper on its own, with no GL program: reads and writes of every property type,
 * type-mismatch and unknown-name failures with their warnings, value callbacks, and how array
 * copies made by set_property_array carry a length that copied_length reports. The fixture
 * registers one property per readable type; each test uses them and adds its own. read_as tells a
 * failed read from a successful one by whether the sentinel survived.
 */
#include "engine/filter_framework/property_helper.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

using ae::PropertyHelper;

// One property of every readable type, registered on a helper without a program.
class PropertyHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_defalut_log_module();
        g_log_level_switch[LEVEL_WARN] = 1;  // the helper's messages are warnings
        ASSERT_TRUE(helper.register_property("i", 7, "an int", nullptr));
        ASSERT_TRUE(helper.register_property("f", 0.5f, "a float", nullptr));
        ASSERT_TRUE(helper.register_property("v2", ae::Vector2(1, 2), "", nullptr));
        ASSERT_TRUE(helper.register_property("v3", ae::Vector3(1, 2, 3), "", nullptr));
        ASSERT_TRUE(helper.register_property("v4", ae::Vector4(1, 2, 3, 4), "", nullptr));
        ASSERT_TRUE(helper.register_property("m3", ae::Matrix3(), "", nullptr));
        ASSERT_TRUE(helper.register_property("m4", ae::Matrix4(), "", nullptr));
        // The two-float array decays to a float*, so this property's type is float*.
        ASSERT_TRUE(helper.register_property("fa", floats, "", nullptr));
        ASSERT_TRUE(helper.register_property("s", std::string("text"), "", nullptr));
    }
    float floats[2] = {1, 2};
    PropertyHelper helper;
};

// Reads `name` as T and reports whether it succeeded and whether `out` kept its sentinel.
template <typename T>
std::pair<bool, bool> read_as(PropertyHelper& helper, const std::string& name, T sentinel, bool (*same)(const T&, const T&)) {
    // out starts as the sentinel, so an untouched output compares equal to it.
    T out = sentinel;
    const bool ok = helper.get_property(name, out);
    return {ok, same(out, sentinel)};
}

TEST_F(PropertyHelperTest, GetOfAnotherTypeFailsAndLeavesTheOutputUntouched) {
    const char* const names[] = {"i", "f", "v2", "v3", "v4", "m3", "m4", "fa", "s"};
    ae::test::LogCapture log;
    // Every property is read by all nine readers; the 81 reads check that type matching is exact,
    // with no conversion even between int and float.
    for (int own = 0; own < 9; ++own) {
        const std::string name = names[own];
        // Each reader's own type index in `names`; a read succeeds only for that one.
        const std::pair<bool, bool> reads[] = {
            read_as<int>(helper, name, -99, [](const int& a, const int& b) { return a == b; }),
            read_as<float>(helper, name, -99.0f, [](const float& a, const float& b) { return a == b; }),
            read_as<ae::Vector2>(helper, name, ae::Vector2(-9, -9), [](const ae::Vector2& a, const ae::Vector2& b) { return a == b; }),
            read_as<ae::Vector3>(helper, name, ae::Vector3(-9, -9, -9), [](const ae::Vector3& a, const ae::Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }),
            read_as<ae::Vector4>(helper, name, ae::Vector4(-9, -9, -9, -9), [](const ae::Vector4& a, const ae::Vector4& b) { return a.x == b.x && a.w == b.w; }),
            read_as<ae::Matrix3>(helper, name, ae::Matrix3() * -9.0f, [](const ae::Matrix3& a, const ae::Matrix3& b) { return a.m[0] == b.m[0] && a.m[8] == b.m[8]; }),
            read_as<ae::Matrix4>(helper, name, ae::Matrix4() * -9.0f, [](const ae::Matrix4& a, const ae::Matrix4& b) { return a.m[0] == b.m[0] && a.m[15] == b.m[15]; }),
            read_as<float*>(helper, name, nullptr, [](float* const& a, float* const& b) { return a == b; }),
            read_as<std::string>(helper, name, std::string("sentinel"), [](const std::string& a, const std::string& b) { return a == b; }),
        };
        for (int reader = 0; reader < 9; ++reader) {
            // Only the matching reader succeeds, and every failing reader leaves its sentinel in
            // place.
            EXPECT_EQ(reads[reader].first, reader == own) << name << " read by reader " << reader;
            EXPECT_EQ(reads[reader].second, reader != own) << name << " read by reader " << reader;
        }
    }
    EXPECT_TRUE(log.contains("PropertyHelper::get_property The property type is expected to be int"));
    int out = 5;
    // An unknown name fails the same way, leaving the output at 5.
    EXPECT_FALSE(helper.get_property("missing", out));
    EXPECT_EQ(out, 5);
}

TEST_F(PropertyHelperTest, RegistrationAndSettingFollowNameAndType) {
    ae::test::LogCapture log;
    // A name already taken cannot be registered again, even with another type; it keeps its float
    // type.
    EXPECT_FALSE(helper.register_property("f", 3, "again, as an int", nullptr));
    EXPECT_TRUE(helper.has_property("f", "float"));

    // Setting an int into a float property fails rather than converting.
    EXPECT_FALSE(helper.set_property("f", 3));
    EXPECT_TRUE(log.contains("PropertyHelper::set_property The property type is expected to be float"));
    EXPECT_FALSE(helper.set_property("nothing", 1.0f));
    EXPECT_TRUE(log.contains("PropertyHelper::set_property invalid property nothing"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.priority, 5) << line.text;  // WARN

    float value = 0;
    EXPECT_TRUE(helper.get_property("f", value));
    // The failed sets left the registered value 0.5 in place.
    EXPECT_EQ(value, 0.5f);

    std::string text;
    EXPECT_TRUE(helper.get_property_comment("i", text));
    // The stored comment is prefixed with the property's type in brackets.
    EXPECT_EQ(text, "[int] an int");
    EXPECT_TRUE(helper.get_property_type("fa", text));
    EXPECT_EQ(text, "float*");
    EXPECT_FALSE(helper.get_property_type("nothing", text));
    // has_property checks the type name as well as the name.
    EXPECT_FALSE(helper.has_property("i", "float"));
}

TEST_F(PropertyHelperTest, CallbackSeesACopyOfTheNewValue) {
    int seen = 0;
    ASSERT_TRUE(helper.register_property("count", 1, "", [&seen](int& value) {
        seen = value;
        value = 1000;  // must not reach the stored value
    }));
    EXPECT_EQ(seen, 0);  // registering does not call it
    EXPECT_TRUE(helper.set_property("count", 4));
    EXPECT_EQ(seen, 4);
    int stored = 0;
    EXPECT_TRUE(helper.get_property("count", stored));
    // The stored value is the one set, 4, not the 1000 the callback wrote.
    EXPECT_EQ(stored, 4);
}

TEST_F(PropertyHelperTest, OnlyTheHelpersOwnArrayCopyCarriesALength) {
    size_t float_length = 99, byte_length = 99;
    // The callbacks record copied_length at the moment each set hands them the value.
    ASSERT_TRUE(helper.register_property("fb", static_cast<float*>(nullptr), "",
                                         [&](float*& value) { float_length = helper.copied_length("fb", value); }));
    ASSERT_TRUE(helper.register_property("b", static_cast<unsigned char*>(nullptr), "", [&](unsigned char*& value) {
        byte_length = helper.copied_length("b", value);
    }));
    const float three[3] = {1, 2, 3};
    const unsigned char five[5] = {1, 2, 3, 4, 5};
    // set_property_array copies the arrays, so the callbacks see lengths 3 and 5.
    ASSERT_TRUE(helper.set_property_array("fb", three, 3));
    ASSERT_TRUE(helper.set_property_array("b", five, 5));
    EXPECT_EQ(float_length, 3u);
    EXPECT_EQ(byte_length, 5u);
    float* copy = nullptr;
    ASSERT_TRUE(helper.get_property("fb", copy));
    // The copy read back later still reports its length of 3.
    EXPECT_EQ(helper.copied_length("fb", copy), 3u);
    // The copy asked for as the other array type, or under a name that does not exist, has none.
    EXPECT_EQ(helper.copied_length("fb", reinterpret_cast<const unsigned char*>(copy)), 0u);
    EXPECT_EQ(helper.copied_length("missing", copy), 0u);

    // A bare pointer carries no length, even while an earlier copy is still held.
    float bare[4] = {};
    unsigned char bare_bytes[4] = {};
    // Setting a plain pointer replaces the copy as the value, and its length reads 0.
    ASSERT_TRUE(helper.set_property("fb", bare));
    ASSERT_TRUE(helper.set_property("b", bare_bytes));
    EXPECT_EQ(float_length, 0u);
    EXPECT_EQ(byte_length, 0u);
    byte_length = 99;
    // A zero-length array set still succeeds and calls back with length 0; byte_length was reset
    // to 99 first to show the call happened.
    ASSERT_TRUE(helper.set_property_array("b", five, 0));
    EXPECT_EQ(byte_length, 0u);
}

TEST_F(PropertyHelperTest, CustomGeometryNeedsAProgramAndLeavesCountsOnFailure) {
    float vertices[8] = {};
    unsigned short indices[6] = {};
    // Without a program the attribute and index uploads fail and the counts stay at zero, with no
    // indexed drawing.
    EXPECT_FALSE(helper.set_property_attribute("a_position", ae::AttributeHandle{vertices, 4}));
    EXPECT_FALSE(helper.set_property_indices(ae::IndicesHandle{indices, 6}));
    EXPECT_EQ(helper.get_vertex_count(), 0);
    EXPECT_EQ(helper.get_index_count(), 0);
    EXPECT_FALSE(helper.is_indexed());
}

}  // namespace
