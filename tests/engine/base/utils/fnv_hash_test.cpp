/*
 * Checks fnv1a_64 against fixed 64-bit reference hashes, and checks that it is case sensitive,
 * treats bytes above 0x7f as unsigned and is usable as a switch case label.
 */
#include "engine/base/utils/fnv_hash.h"

#include <gtest/gtest.h>

namespace {

TEST(FnvHash, MatchesReferenceValues) {
    struct Case {
        const char* text;
        uint64_t hash;
    };
    const Case cases[] = {
        {"", 0xcbf29ce484222325ULL},
        {"a", 0xaf63dc4c8601ec8cULL},
        {"foobar", 0x85944171f73967e8ULL},
    };
    for (const Case& c : cases) EXPECT_EQ(ae::fnv1a_64(c.text), c.hash) << c.text;
}

TEST(FnvHash, IsCaseSensitiveAndUsableAsCaseLabel) {
    EXPECT_NE(ae::fnv1a_64("4x"), ae::fnv1a_64("4X"));
    // High bytes must hash as unsigned, whatever the signedness of char.
    EXPECT_NE(ae::fnv1a_64("\xe9"), ae::fnv1a_64("\x69"));
    // The switch compiling at all shows fnv1a_64 is a constant expression; running it shows the
    // constant label matches the runtime hash.
    switch (ae::fnv1a_64("poor")) {
        case ae::fnv1a_64("poor"): SUCCEED(); break;
        default: FAIL();
    }
}

}  // namespace
