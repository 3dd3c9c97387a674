/*
 * Checks two helpers. Constants::check_version reports an exact string match against
 * compatible_version and stores each result in s_sdk_and_so_version_is_identical. ae::str_format
 * formats printf-style into a std::string.
 */
#include "engine/log/constants.h"

#include <gtest/gtest.h>

#include "engine/log/str_format.h"

namespace {

TEST(ConstantsTest, CheckVersionIsExactAndTheFlagFollowsTheLastCall) {
    const struct {
        const char* text;
        bool identical;
    } cases[] = {{"4.10.0", true}, {"4.10.0 ", false}, {"4.10", false}, {"4.10.1", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ae::Constants::check_version(c.text), c.identical) << '"' << c.text << '"';
        EXPECT_EQ(ae::Constants::s_sdk_and_so_version_is_identical, c.identical) << '"' << c.text << '"';
    }
    EXPECT_EQ(ae::Constants::compatible_version, "4.10.0");
}

TEST(StrFormatTest, FormatsAnyLengthAndRefusesNull) {
    // A null format gives an empty string.
    EXPECT_EQ(ae::str_format(nullptr), "");
    EXPECT_EQ(ae::str_format("%.1dx%.1d-%s", 0, 720, "h"), "0x720-h");
    // 5000 characters come back whole.
    EXPECT_EQ(ae::str_format("%s", std::string(5000, 'b').c_str()).size(), 5000u);
    void* address = reinterpret_cast<void*>(0x7f001234);
    // %p is expected to give lowercase hex with a 0x prefix.
    EXPECT_EQ(ae::str_format("ART.GLQueue-%p", address), "ART.GLQueue-0x7f001234");
}

}  // namespace
