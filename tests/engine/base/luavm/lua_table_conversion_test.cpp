/*
 * Tests conversion between MapData and Lua tables. mapdata_to_lua_table pushes one table for a
 * map. lua_table_to_mapdata builds a new map from the table at a stack index, and the caller owns
 * that map, so the tests hold it in a unique_ptr. The cases cover which entry types survive each
 * direction and how script numbers are split into float and int entries. They also cover how
 * non-tables, non-string keys and tables that contain themselves are refused.
 */
#include "engine/base/luavm/lua_table_conversion.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include <lua.hpp>

#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/lua_executor.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace {

class LuaTableConversionTest : public ::testing::Test {
protected:
    lua_State* state() { return executor.get_state(); }
    // Converts the map and stores the table in the global `t`.
    void to_global(const ae::MapData& map) {
        ae::mapdata_to_lua_table(state(), &map);
        lua_setglobal(state(), "t");
    }
    // The map made from the script table `expression`.
    std::unique_ptr<ae::MapData> from_script(const std::string& expression) {
        EXPECT_TRUE(executor.do_string("__t = " + expression));
        lua_getglobal(state(), "__t");
        std::unique_ptr<ae::MapData> map(ae::lua_table_to_mapdata(state(), -1));
        lua_pop(state(), 1);
        EXPECT_EQ(lua_gettop(state()), 0);
        return map;
    }
    std::string eval(const std::string& expression) { return ae::test::lua_eval(state(), expression); }

    LuaExecutor executor;
};

// Vec2 and pointer entries are not carried over, so they read as nil. A vec3 becomes tolua
// userdata, and a nested map becomes a nested table.
TEST_F(LuaTableConversionTest, MapBecomesTableWithoutVec2AndPointerEntries) {
    int object = 0;
    ae::MapData inner;
    inner.put_string("deep", "yes");
    ae::ArrayData words("string");
    for (const char* word : {"a", "b", "c"}) words.push_string(word);
    ae::MapData map;
    map.put_int("a", 3);
    map.put_float("b", 2.5f);
    map.put_vec2("c", ae::ARVec2(1, 2));
    map.put_pointer("p", &object);
    map.put_string("s", "123");
    map.put_map_data("inner", inner);
    map.put_array_data("words", words);
    map.put_vec3("v", ae::ARVec3(1, 2, 3));
    to_global(map);
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"t.a", "3"},           {"t.b", "2.5"},          {"t.c", "nil"},      {"t.p", "nil"},
        {"type(t.s)", "string"}, {"t.inner.deep", "yes"}, {"t.words[0]", "a"}, {"t.words[2]", "c"},
        {"t.words[3]", "nil"},  {"tolua.type(t.v)", "ae::ARVec3"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

// Every number gets a float entry, and an int entry only when the double is whole and fits a
// signed 32-bit int. For example, 2 gets both, 2.5 only a float, 2^31 = 2147483648 only a float,
// -2^31 both, and 2^40 + 1 only a float. The nine kept keys are x, y, s, numeric, big, max, min,
// huge and nested.
TEST_F(LuaTableConversionTest, ScriptTableBecomesMapJudgingNumbersOnTheDouble) {
    auto map = from_script(
        "{x = 2, y = 2.5, s = 't', numeric = '123', f = function() end, yes = true,"
        " big = 2^31, max = 2^31 - 1, min = -2^31, huge = 2^40 + 1, nested = {m = 1, deeper = {k = 'v'}}}");
    ASSERT_TRUE(map);
    EXPECT_FLOAT_EQ(*map->get_float("x"), 2.0f);
    ASSERT_TRUE(map->get_int("x"));
    EXPECT_EQ(*map->get_int("x"), 2);
    EXPECT_FLOAT_EQ(*map->get_float("y"), 2.5f);
    EXPECT_EQ(map->get_int("y"), nullptr);
    EXPECT_EQ(map->get_string("s"), "t");
    EXPECT_EQ(map->get_string("numeric"), "123");
    EXPECT_EQ(map->get_float("numeric"), nullptr) << "a numeric string stays a string";
    EXPECT_EQ(map->get_int("numeric"), nullptr);
    EXPECT_EQ(map->get_float("f"), nullptr);
    EXPECT_EQ(map->get_size(), 9) << "functions and booleans are left out";

    EXPECT_EQ(*map->get_float("big"), 2147483648.0f);
    EXPECT_EQ(map->get_int("big"), nullptr) << "beyond 32 bits there is no int, rather than a wrapped one";
    ASSERT_TRUE(map->get_int("max"));
    // 2^31 - 1 as a float rounds up to 2147483648, which is past INT_MAX, so only the double
    // yields INT_MAX.
    EXPECT_EQ(*map->get_int("max"), INT_MAX) << "the int comes from the double, not from the rounded float";
    ASSERT_TRUE(map->get_int("min"));
    EXPECT_EQ(*map->get_int("min"), INT_MIN);
    EXPECT_EQ(map->get_int("huge"), nullptr);

    ae::MapData* nested = map->get_map_data("nested");
    ASSERT_TRUE(nested);
    EXPECT_EQ(*nested->get_int("m"), 1);
    ASSERT_TRUE(nested->get_map_data("deeper"));
    EXPECT_EQ(nested->get_map_data("deeper")->get_string("k"), "v");
}

TEST_F(LuaTableConversionTest, RoundTripKeepsValuesAndVectorsComeBackAsCopies) {
    ae::MapData inner;
    inner.put_int("n", 7);
    ae::MapData map;
    map.put_int("i", 5);
    map.put_float("f", 0.25f);
    map.put_string("s", "123");
    // This goes to Lua as the number 2^31, so on the way back it gets a float entry but no int
    // entry.
    map.put_float("two31", 2147483648.0f);
    map.put_map_data("inner", inner);
    map.put_vec3("v3", ae::ARVec3(1, 2, 3));
    map.put_vec4("v4", ae::ARVec4(1, 2, 3, 4));
    ae::mapdata_to_lua_table(state(), &map);
    std::unique_ptr<ae::MapData> back(ae::lua_table_to_mapdata(state(), -1));
    lua_pop(state(), 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->get_int("i"), 5);
    EXPECT_EQ(*back->get_float("f"), 0.25f);
    EXPECT_EQ(back->get_string("s"), "123");
    EXPECT_EQ(back->get_float("s"), nullptr);
    EXPECT_EQ(*back->get_float("two31"), 2147483648.0f);
    EXPECT_EQ(back->get_int("two31"), nullptr);
    EXPECT_EQ(*back->get_map_data("inner")->get_int("n"), 7);
    // Vectors come back as values equal to the originals.
    EXPECT_TRUE(back->get_vec3("v3") == ae::ARVec3(1, 2, 3));
    EXPECT_TRUE(back->get_vec4("v4") == ae::ARVec4(1, 2, 3, 4));
}

TEST_F(LuaTableConversionTest, WhatIsNotAMapIsRefusedCleanly) {
    ae::test::LogCapture log;
    // A number at index 1 is not a table, so the result is null and the index is logged.
    lua_pushnumber(state(), 4);
    EXPECT_EQ(ae::lua_table_to_mapdata(state(), 1), nullptr);
    EXPECT_TRUE(log.contains("lua_table_to_mapdata: lua type at  1 is not a table!"));
    lua_pop(state(), 1);

    // A sequence has only integer keys, so each is skipped with a log and an empty map comes back
    // rather than null.
    auto list = from_script("{1, 2}");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->get_size(), 0);
    EXPECT_TRUE(log.contains("lua_table_to_mapdata : key must be string"));

    // A table that holds itself is cut off rather than followed for ever.
    ASSERT_TRUE(executor.do_string("loop = {name = 'x'} loop.self = loop loop.child = {parent = loop}"));
    // The direct self-reference and child.parent are both dropped and logged, which gives two
    // "contains itself" lines. The child table itself is kept.
    auto looped = from_script("loop");
    ASSERT_TRUE(looped);
    EXPECT_EQ(looped->get_string("name"), "x");
    EXPECT_EQ(looped->get_map_data("self"), nullptr);
    ASSERT_TRUE(looped->get_map_data("child"));
    EXPECT_EQ(looped->get_map_data("child")->get_map_data("parent"), nullptr);
    EXPECT_EQ(log.matching("contains itself").size(), 2u);
}

// A bare state has no tolua bindings, so the vec3 cannot be pushed and its type is logged. The one
// table is still left on the stack.
TEST(LuaTableConversionWithoutBindingsTest, UnregisteredVectorTypeStopsThatTableAlone) {
    lua_State* state = luaL_newstate();
    ae::MapData map;
    map.put_vec3("v", ae::ARVec3(1, 2, 3));
    ae::test::LogCapture log;
    ae::mapdata_to_lua_table(state, &map);
    EXPECT_TRUE(log.contains("Invalid argument type ae::ARVec3"));
    ASSERT_EQ(lua_gettop(state), 1);
    EXPECT_TRUE(lua_istable(state, 1));
    // This state belongs to no executor, so the test closes it itself.
    lua_close(state);
}

}  // namespace
