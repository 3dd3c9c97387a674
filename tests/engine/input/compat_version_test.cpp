/*
 * Checks the dotted-version comparison and the compatibility check built on it, which reads the
 * global case version and is fixed into a ray caster when the caster is made.
 */
#include <gtest/gtest.h>

#include "engine/input/compat_version.h"
#include "engine/input/ray_caster.h"
#include "engine/log/constants.h"

namespace {

// Parts compare as numbers (10 > 2, 02 = 2), and a missing part counts as 0, so 2 equals 2.0.0. An
// empty string is lower, and a non-numeric part or a -beta suffix adds nothing.
TEST(CompatVersionTest, VersionsCompareAsDottedNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"10.0.0", "2.0.0", 1}, {"1.10.0", "2.0.0", -1}, {"2.1", "2.0.0", 1},   {"2", "2.0.0", 0},
        {"", "2.0.0", -1},      {"2.0.0", "2.0.0", 0},   {"02.0", "2.0.0", 0},  {"2.x.1", "2.0.1", 0},
        {"2.0.0-beta", "2.0.0", 0},
        // Longer than any integer: compared by digits, never overflowing.
        {"99999999999999999999999.0", "99999999999999999999998.9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(ae::compare_versions(c.a, c.b), c.order);
        // Swapping the arguments must negate the result.
        EXPECT_EQ(ae::compare_versions(c.b, c.a), -c.order);
    }
}

TEST(CompatVersionTest, TheCaseVersionDecidesWhenACasterIsMade) {
    struct Case {
        const char* version;
        bool compat;
    };
    const Case cases[] = {
        {"2.0.0", true}, {"2.1", true}, {"10.0.0", true}, {"1.9.9", false}, {"1.10.0", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Versions from 2.0.0 up count as compatible.
        ae::Constants::compatible_version = c.version;
        EXPECT_EQ(ae::is_compat_version(), c.compat);
        const ae::RayCaster caster(nullptr);
        EXPECT_EQ(caster.is_compat(), c.compat);
        // The global is then set to the opposite verdict, to show the caster kept the value it was
        // built with.
        ae::Constants::compatible_version = c.compat ? "1.0" : "3.0";
        EXPECT_EQ(caster.is_compat(), c.compat) << "a later change leaves an existing caster as it was";
    }
}

}  // namespace
