#include "engine/resource/hashed_name.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace {

// Lengths 0 to 18: tails of 1 to 3 bytes, whole blocks alone (12) and blocks with every tail length.
TEST(HashedNameTest, ReferenceValues) {
    const struct {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 0x00000000u},           {"a", 0x8805c944u},           {"abc", 0x94dba824u},
        {"outline", 0x6e2bb51eu},    {"transparent", 0x3276653fu}, {"u_tex_used", 0x5b99d031u},
        {"MainShaderDB", 0x7be466e0u}, {"UserCustomShaderDB", 0xfdad8096u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ae::HashedName name(c.text);
        EXPECT_EQ(name.hash, c.hash);
        EXPECT_EQ(name.text, c.text);
    }
}

// Bytes at or above 0x80 in the tail are taken unsigned; sign extension would give 0x9b2fb834.
TEST(HashedNameTest, HighTailBytesAreUnsigned) {
    const char tail[] = {char(0x80), char(0xff), 0};
    EXPECT_EQ(ae::HashedName(tail).hash, 0x0a5a41e9u);
    const uint8_t bytes[] = {0x80, 0xff};
    EXPECT_EQ(ae::HashedName::compute(bytes, sizeof bytes), 0x0a5a41e9u);
}

TEST(HashedNameTest, SeededFormKeepsOnlyTheHash) {
    const ae::HashedName seeded(0u, "transparent");
    EXPECT_EQ(seeded.hash, ae::HashedName("transparent").hash);
    EXPECT_TRUE(seeded.text.empty());
    EXPECT_NE(ae::HashedName(1u, "transparent").hash, seeded.hash);
    EXPECT_EQ(ae::HashedName(nullptr).hash, 0u);
}

TEST(HashedNameTest, KeysCompareByHashAloneAndUnsetOnesAreResolved) {
    const ae::HashedName unset;
    EXPECT_FALSE(unset.is_set());
    EXPECT_TRUE(unset.text.empty());
    EXPECT_EQ(ae::resolve_hashed_name("outline", unset).hash, 0x6e2bb51eu);
    ae::HashedName given("abc");
    EXPECT_EQ(ae::resolve_hashed_name("outline", given).hash, given.hash) << "a set key is used as given";

    // Two records with the same hash are one key, whatever their text.
    ae::HashedName alias;
    alias.text = "another text";
    alias.hash = given.hash;
    std::unordered_map<ae::HashedName, int> table;
    table[given] = 1;
    table[alias] = 2;
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table[given], 2);
}

}  // namespace
