/*
 * Checks MapData, a keyed store in which each key holds one value of one kind. A put replaces
 * whatever kind the key held. A get of an absent key, or of a key holding another kind, returns a
 * neutral value without logging. A separate fallback int can sit beside a float under the same key
 * without adding to the size. Copy construction is deep through nested maps and leaves out
 * pointers and fallback ints, while assignment merges the source's keys into the target.
 * copy_values accepts a source nested inside the target, and pointers handed out stay valid as the
 * map grows.
 */
#include "engine/base/bridge/map_data.h"

#include <gtest/gtest.h>

#include "engine/base/bridge/array_data.h"

namespace {

using ae::ArrayData;
using ae::MapData;

TEST(MapDataTest, PutAndGetEachKind) {
    MapData map;
    int target = 0;
    map.put_int("i", 7);
    map.put_float("f", 1.5f);
    map.put_string("s", "text");
    map.put_vec2("v2", ae::ARVec2(1, 2));
    map.put_vec3("v3", ae::ARVec3(1, 2, 3));
    map.put_vec4("v4", ae::ARVec4(1, 2, 3, 4));
    map.put_mat44("m", ae::ARMat44::identity());
    map.put_pointer("p", &target);
    MapData inner;
    inner.put_int("x", 1);
    map.put_map_data("map", inner);
    ArrayData array("int");
    array.push_int(5);
    map.put_array_data("array", array);

    ASSERT_NE(map.get_int("i"), nullptr);
    EXPECT_EQ(*map.get_int("i"), 7);
    EXPECT_EQ(*map.get_float("f"), 1.5f);
    EXPECT_EQ(map.get_string("s"), "text");
    EXPECT_EQ(*map.get_string_p("s"), "text");
    EXPECT_EQ(map.get_vec2("v2"), ae::ARVec2(1, 2));
    EXPECT_EQ(map.get_vec3("v3"), ae::ARVec3(1, 2, 3));
    EXPECT_EQ(map.get_vec4("v4"), ae::ARVec4(1, 2, 3, 4));
    EXPECT_TRUE(map.get_mat44("m").is_identity());
    EXPECT_EQ(map.get_pointer("p"), &target);
    EXPECT_EQ(*map.get_map_data("map")->get_int("x"), 1);
    EXPECT_EQ(*map.get_array_data("array")->get_int(0), 5);
    // Ten distinct keys were put, one per kind, so the size is 10.
    EXPECT_EQ(map.get_size(), 10);
}

// Absent keys and keys of another kind answer neutrally, without logging.
TEST(MapDataTest, WrongKindOrAbsentGivesNeutralValues) {
    MapData map;
    map.put_string("s", "x");
    // A key holding a string and a key never put must answer the same way for every getter that is
    // not for strings.
    for (const char* key : {"s", "missing"}) {
        EXPECT_EQ(map.get_int(key), nullptr) << key;
        EXPECT_EQ(map.get_float(key), nullptr) << key;
        EXPECT_EQ(map.get_map_data(key), nullptr) << key;
        EXPECT_EQ(map.get_array_data(key), nullptr) << key;
        EXPECT_EQ(map.get_pointer(key), nullptr) << key;
        EXPECT_TRUE(map.get_vec3(key).all_zero()) << key;
        EXPECT_EQ(map.get_mat44(key), ae::ARMat44::zero()) << key;
        // The _or getters return the given default both for an absent key and for a key of the
        // wrong kind.
        EXPECT_EQ(map.get_int_or(key, 9), 9) << key;
        EXPECT_EQ(map.get_float_or(key, 2.5f), 2.5f) << key;
    }
    EXPECT_EQ(map.get_string("missing"), "");
    EXPECT_EQ(map.get_string_or("missing", "d"), "d");
    // A stored string takes precedence over the default.
    EXPECT_EQ(map.get_string_or("s", "d"), "x");
}

TEST(MapDataTest, PutReplacesAnyKind) {
    MapData map;
    map.put_int("a", 1);
    // Putting a string over an int removes the int, so the int getter now returns nullptr.
    map.put_string("a", "x");
    EXPECT_EQ(map.get_int("a"), nullptr);
    EXPECT_EQ(map.get_string("a"), "x");
    // A fallback int under the same key can then be read as an int again.
    map.put_fallback_int("a", 4);
    EXPECT_EQ(*map.get_int("a"), 4);
}

TEST(MapDataTest, FallbackIntBesideFloat) {
    MapData map;
    map.put_float("a", 2.0f);
    // The fallback int sits beside the float: both getters answer, and the size counts the key
    // once.
    map.put_fallback_int("a", 2);
    EXPECT_EQ(*map.get_int("a"), 2);
    EXPECT_EQ(*map.get_float("a"), 2.0f);
    EXPECT_EQ(map.get_size(), 1);

    testing::internal::CaptureStdout();
    map.print_all();
    const std::string dump = testing::internal::GetCapturedStdout();
    // The dump lists the main values first and then the fallback ints under "extra data"; floats
    // print with six decimals.
    EXPECT_EQ(dump, "{\na = 2.000000 \n}\nextra data: {\na = 2 \n}\n");
}

TEST(MapDataTest, CopyLeavesOutPointersAndFallbackInts) {
    MapData map;
    int target = 0;
    map.put_pointer("p", &target);
    map.put_fallback_int("n", 3);
    map.put_int("i", 1);
    // The copy keeps only the plain int "i": the pointer and the fallback int are both dropped.
    const MapData copy(map);
    EXPECT_EQ(copy.get_pointer("p"), nullptr);
    EXPECT_EQ(copy.get_int("n"), nullptr);
    EXPECT_EQ(copy.get_size(), 1);
}

TEST(MapDataTest, AssignmentMerges) {
    MapData a;
    a.put_int("a", 1);
    MapData b;
    b.put_int("b", 2);
    b.put_int("a", 5);
    // Assignment merges: a's "a" overwrites b's value 5, and b's own "b" survives, so b ends with
    // two keys.
    b = a;
    EXPECT_EQ(b.get_size(), 2);
    EXPECT_EQ(*b.get_int("a"), 1);
    EXPECT_EQ(*b.get_int("b"), 2);
    // Self-assignment leaves the map unchanged.
    b = b;
    EXPECT_EQ(b.get_size(), 2);
}

TEST(MapDataTest, CopiesAreDeepThreeLevelsDown) {
    MapData level3;
    level3.put_string("leaf", "source");
    MapData level2;
    level2.put_map_data("l3", level3);
    MapData source;
    source.put_map_data("l2", level2);

    MapData copy(source);
    // Changing the leaf three maps down in the copy leaves the source's leaf as it was.
    copy.get_map_data("l2")->get_map_data("l3")->put_string("leaf", "changed");
    EXPECT_EQ(source.get_map_data("l2")->get_map_data("l3")->get_string("leaf"), "source");
    EXPECT_EQ(copy.get_map_data("l2")->get_map_data("l3")->get_string("leaf"), "changed");

    // The put copied too: the caller's map is not shared.
    level3.put_string("leaf", "caller");
    EXPECT_EQ(source.get_map_data("l2")->get_map_data("l3")->get_string("leaf"), "source");
}

// Merging a map's own nested map into it replaces the very entry being read.
TEST(MapDataTest, MergingANestedMapIntoItsParentIsSafe) {
    MapData inner;
    inner.put_int("inner", 1);
    inner.put_int("n", 2);
    MapData outer;
    outer.put_map_data("n", inner);
    // The source is the map stored under outer's "n", and the merge puts inner's int "n" over that
    // same entry. Both of inner's values must still arrive.
    outer.copy_values(*outer.get_map_data("n"));
    EXPECT_EQ(*outer.get_int("inner"), 1);
    EXPECT_EQ(*outer.get_int("n"), 2);
}

// Pointers handed out stay valid while the map grows and rehashes.
TEST(MapDataTest, PointersSurviveGrowth) {
    MapData map;
    map.put_string("first", "kept");
    const std::string* first = map.get_string_p("first");
    // A thousand extra keys force the map to grow far past its starting size.
    for (int i = 0; i < 1000; ++i) map.put_int("k" + std::to_string(i), i);
    EXPECT_EQ(*first, "kept");
    // A later lookup returns the same address, so the stored string never moved.
    EXPECT_EQ(first, map.get_string_p("first"));
}

}  // namespace
