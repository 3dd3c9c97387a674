/*
 * Checks ArrayData, an array whose element kind is fixed at construction by a type name: the eight
 * names map to kinds 0 to 7, and any other name gives -1 and an array that takes nothing. Pushes
 * and gets of the array's own kind work. Those of another kind are refused and logged, and they
 * leave the size unchanged or return a neutral value such as nullptr, an empty string or a zero
 * vector. A right kind with a bad index throws std::out_of_range instead. Copies and assignment
 * are deep and carry the kind, and print_all dumps the elements by index.
 */
#include "engine/base/bridge/array_data.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/base/bridge/map_data.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

using ae::ArrayData;

// Names must match exactly, so "Int" is not "int"; it gives -1, as the empty name does.
TEST(ArrayDataTest, TypeNamesSelectTheElementKind) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"map_data", 0}, {"int", 1}, {"string", 2}, {"float", 3},   {"vec3", 4},
                 {"vec4", 5},     {"mat44", 6}, {"array_data", 7}, {"Int", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(ArrayData(c.name).get_type(), c.kind) << c.name;
    // Default construction is also untyped; the int constructor takes the kind number directly, so
    // 3 is the float kind.
    EXPECT_EQ(ArrayData().get_type(), -1);
    EXPECT_EQ(ArrayData(3).get_type(), 3);
}

TEST(ArrayDataTest, PushesAndGetsOfTheArraysKind) {
    ArrayData ints("int");
    ints.push_int(1);
    ints.push_int(2);
    EXPECT_EQ(ints.get_size(), 2);
    // get_int returns a pointer to the stored element, here the second one.
    EXPECT_EQ(*ints.get_int(1), 2);

    ArrayData strings("string");
    strings.push_string("a");
    EXPECT_EQ(strings.get_string(0), "a");
    // get_string returns a copy, while get_string_p returns a pointer to the stored string.
    EXPECT_EQ(*strings.get_string_p(0), "a");

    ArrayData vectors("vec3");
    vectors.push_vec3(ae::ARVec3(1, 2, 3));
    EXPECT_EQ(vectors.get_vec3(0), ae::ARVec3(1, 2, 3));

    ArrayData matrices("mat44");
    matrices.push_mat44(ae::ARMat44::identity());
    EXPECT_TRUE(matrices.get_mat44(0).is_identity());

    ArrayData maps("map_data");
    ae::MapData map;
    map.put_int("x", 4);
    maps.push_map_data(map);
    // The pushed map is reached again through a pointer, and its int through another pointer.
    EXPECT_EQ(*maps.get_map_data(0)->get_int("x"), 4);
}

TEST(ArrayDataTest, WrongKindPushIsLoggedAndRefused) {
    register_defalut_log_module();
    ae::test::LogCapture capture;
    ArrayData floats("float");
    // Pushing an int into a float array is refused: the size stays 0 and the refusal is logged
    // under the array_data tag.
    floats.push_int(3);
    EXPECT_EQ(floats.get_size(), 0);
    EXPECT_TRUE(capture.contains("(array_data:"));
    EXPECT_TRUE(capture.contains("not allow push a non-int value to a int array\n"));

    // An array made from an unknown name refuses every kind of push.
    ArrayData untyped("Int");
    untyped.push_int(1);
    untyped.push_float(1);
    untyped.push_string("x");
    untyped.push_map_data(ae::MapData());
    EXPECT_EQ(untyped.get_size(), 0);
}

TEST(ArrayDataTest, WrongKindGetIsLoggedAndNeutral) {
    register_defalut_log_module();
    ae::test::LogCapture capture;
    ArrayData floats("float");
    floats.push_float(1);
    // Each wrong-kind get returns its kind's neutral value: nullptr for pointer getters, "" for
    // strings and an all-zero vector for vectors.
    EXPECT_EQ(floats.get_int(0), nullptr);
    EXPECT_TRUE(capture.contains("not allow get a non-int value from a int array\n"));
    EXPECT_EQ(floats.get_string(0), "");
    EXPECT_TRUE(capture.contains("not allow get a non-string value from a string array\n"));
    EXPECT_EQ(floats.get_string_p(0), nullptr);
    EXPECT_TRUE(capture.contains("non-string_p"));
    EXPECT_TRUE(floats.get_vec4(0).all_zero());
    EXPECT_EQ(floats.get_map_data(0), nullptr);
    // The kind check comes first: a wrong kind never reaches the index check.
    EXPECT_EQ(floats.get_array_data(99), nullptr);
}

TEST(ArrayDataTest, IndexOutsideTheArrayThrows) {
    ArrayData ints("int");
    for (int i = 0; i < 5; ++i) ints.push_int(i);
    // Five elements give valid indices 0 to 4, so 5 and -1 both fall outside. They throw, where a
    // wrong kind returns nullptr.
    EXPECT_THROW(ints.get_int(5), std::out_of_range);
    EXPECT_THROW(ints.get_int(-1), std::out_of_range);
}

TEST(ArrayDataTest, CopyIsDeepAndKeepsTheKind) {
    ArrayData inner("int");
    inner.push_int(1);
    ArrayData outer("array_data");
    outer.push_array_data(inner);
    ArrayData copy(outer);
    EXPECT_EQ(copy.get_type(), 7);
    // Pushing into the copy's nested array leaves the original's at one element, so the nested
    // array was copied, not shared.
    copy.get_array_data(0)->push_int(2);
    EXPECT_EQ(outer.get_array_data(0)->get_size(), 1);
    EXPECT_EQ(copy.get_array_data(0)->get_size(), 2);

    ArrayData assigned("string");
    assigned.push_string("gone");
    // Assignment replaces both the content and the kind: the string array becomes an array_data
    // array with one element.
    assigned = copy;
    EXPECT_EQ(assigned.get_type(), 7);
    EXPECT_EQ(assigned.get_size(), 1);
}

TEST(ArrayDataTest, DumpListsElementsByIndex) {
    ArrayData ints("int");
    ints.push_int(4);
    ints.push_int(5);
    testing::internal::CaptureStdout();
    ints.print_all();
    // Each element prints as index, colon, value and a trailing space, one per line, between
    // braces.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "{\n0: 4 \n1: 5 \n}\n");
}

}  // namespace
