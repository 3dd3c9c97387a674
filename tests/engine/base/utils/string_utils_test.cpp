/*
 * Pins down the string helpers with table-driven cases. Splitting keeps every empty field, and
 * trim edits its argument in place and returns it. Case-blind comparison ignores surrounding
 * blanks and treats two nulls as equal. The hash has fixed values, and the number-list parsers
 * read up to a fixed count of comma-separated fields.
 */
#include "engine/base/utils/string_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(StringUtilsTest, SplitKeepsEmptyFields) {
    const struct {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {"", {""}},
        {"abc", {"abc"}},
        {",", {"", ""}},
    };
    // A trailing separator adds one empty field, so in these cases n separators give n + 1 fields:
    // "," gives two and "" gives one.
    for (const auto& c : cases) EXPECT_EQ(ae::split_string(c.text, ','), c.fields) << c.text;
}

TEST(StringUtilsTest, TrimAndCaseBlindEquality) {
    std::string text = " \t a b \n";
    EXPECT_EQ(ae::trim(text), "a b");
    EXPECT_EQ(text, "a b");
    std::string blank = "   ";
    EXPECT_EQ(ae::trim(blank), "");

    EXPECT_TRUE(ae::equals_ignore_case(" Abc", "aBC "));
    EXPECT_FALSE(ae::equals_ignore_case("abc", "abd"));
    EXPECT_TRUE(ae::equals_ignore_case(nullptr, nullptr));
    EXPECT_FALSE(ae::equals_ignore_case("a", nullptr));
    EXPECT_FALSE(ae::equals_ignore_case(nullptr, "a"));
}

TEST(StringUtilsTest, BkdrHash) {
    // The value equals 97·131² + 98·131 + 99 for the bytes of "abc".
    EXPECT_EQ(ae::bkdr_hash("abc"), 1677554u);
    EXPECT_EQ(ae::bkdr_hash(""), 0u);
    EXPECT_EQ(ae::bkdr_hash(nullptr), 0u);
    // Bytes above 127 count as unsigned, and the top bit is always clear.
    EXPECT_EQ(ae::bkdr_hash("\xff"), 255u);
    EXPECT_EQ(ae::bkdr_hash("res/textures/some_long_texture_name.png") & 0x80000000u, 0u);
}

TEST(StringUtilsTest, NumberLists) {
    const struct {
        const char* text;
        ae::ARVec3 expected;
    } cases[] = {
        {"1, 2 ,3", ae::ARVec3(1, 2, 3)},
        {"1,2", ae::ARVec3(1, 2, 0)},
        {"", ae::ARVec3(0, 0, 0)},
        {nullptr, ae::ARVec3(0, 0, 0)},
        {"1.5cm,-2e1,0.25", ae::ARVec3(1.5f, -20, 0.25f)},
        {"x,,3", ae::ARVec3(0, 0, 3)},  // fields without a number read as 0
        {"1e99,2,3", ae::ARVec3(0, 2, 3)},
        {"1,2,3,4", ae::ARVec3(1, 2, 3)},
    };
    // A number out of float range such as 1e99 reads as 0 for its own field only, fields past the
    // third are dropped, and a number followed by text like "cm" keeps its numeric prefix.
    for (const auto& c : cases) {
        EXPECT_EQ(ae::string_to_vec3(c.text), c.expected) << (c.text ? c.text : "null");
    }
    EXPECT_EQ(ae::string_to_vec2("0.5, 1"), ae::ARVec2(0.5f, 1));
    EXPECT_EQ(ae::string_to_vec4("1,2,3,4"), ae::ARVec4(1, 2, 3, 4));
    EXPECT_EQ(ae::string_to_float(" 2.5 ,7"), 2.5f);
    EXPECT_EQ(ae::string_to_int("12,5"), 12);
    EXPECT_EQ(ae::string_to_int("x"), 0);
    EXPECT_EQ(ae::string_to_int(nullptr), 0);
    float values[5] = {9, 9, 9, 9, 9};
    // Only the count given is written: the two parsed values, then zeros up to index 3, leaving
    // index 4 at its 9.
    ae::string_to_float_array("1,2", values, 4);
    EXPECT_EQ(values[1], 2.0f);
    EXPECT_EQ(values[3], 0.0f);
    EXPECT_EQ(values[4], 9.0f);
}

}  // namespace
