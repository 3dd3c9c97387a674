// Objects lent to a script for one call: usable during it, emptied after it.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/base/luavm/borrowed_objects.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/bindings/script_bindings.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Each test gets a fresh lua_State with the standard libraries and the base script bindings, plus
// a global observe that keeps its argument in kept, reads x into seen and writes 7 into y.
class BorrowedObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_defalut_log_module();
        luaL_openlibs(state);
        open_base_script_bindings(state);
        ASSERT_EQ(luaL_dostring(state, "function observe(v) kept = v; seen = v.x; v.y = 7 end"), 0);
    }
    void TearDown() override { lua_close(state); }

    // Calls observe(value) with the value lent for the call only.
    void lend(ARVec3* value) {
        // borrowed lives only for this function, so the pushed object stops working once lend
        // returns.
        BorrowedObjects borrowed(state);
        lua_getglobal(state, "observe");
        ASSERT_TRUE(borrowed.push(value, "ae::ARVec3"));
        ASSERT_EQ(lua_pcall(state, 1, 0, 0), 0);
    }
    double number(const char* expression) {
        luaL_dostring(state, (std::string("return ") + expression).c_str());
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }

    LogCapture log;
    lua_State* state = luaL_newstate();
};

TEST_F(BorrowedObjectsTest, TheScriptUsesTheObjectDuringTheCallOnly) {
    ARVec3 value(4, 5, 6);
    lend(&value);
    EXPECT_EQ(number("seen"), 4);
    EXPECT_EQ(value.y, 7);  // the script wrote into the engine's object

    // Touching the emptied object logs an invalid 'self' line instead of raising an error, so
    // luaL_dostring still returns 0.
    ASSERT_EQ(luaL_dostring(state, "local z = kept.z"), 0);
    EXPECT_TRUE(log.contains("invalid 'self' in accessing variable 'z'"));
    // Writes and method calls on the emptied object are accepted by the chunk but never reach
    // value.
    EXPECT_EQ(luaL_dostring(state, "kept.x = 1; kept:to_string()"), 0);
    EXPECT_EQ(value.x, 4);
}

TEST_F(BorrowedObjectsTest, ALaterLoanOfTheSameAddressIsANewObject) {
    ARVec3 value(1, 2, 3);
    lend(&value);
    ASSERT_EQ(luaL_dostring(state, "first = kept"), 0);
    lend(&value);
    EXPECT_EQ(number("seen"), 1);
    // Each loan makes a new userdata, even for the same address, so the old reference stays
    // emptied rather than coming back to life.
    EXPECT_EQ(number("rawequal(first, kept) and 1 or 0"), 0);
}

TEST_F(BorrowedObjectsTest, ReferencesReadFromALentObjectEndWithIt) {
    ARMat44 matrix = ARMat44::identity();
    ASSERT_EQ(luaL_dostring(state, "function observe(m) column = m.w end"), 0);
    {
        BorrowedObjects borrowed(state);
        lua_getglobal(state, "observe");
        ASSERT_TRUE(borrowed.push(&matrix, "ae::ARMat44"));
        ASSERT_EQ(lua_pcall(state, 1, 0, 0), 0);
    }
    // m.w handed out a reference into matrix, and it is emptied along with the matrix when
    // borrowed leaves scope, so this write is lost and logged.
    ASSERT_EQ(luaL_dostring(state, "column.x = 5"), 0);
    EXPECT_EQ(matrix.w.x, 0);
    EXPECT_TRUE(log.contains("invalid 'self' in accessing variable 'x'"));
}

TEST_F(BorrowedObjectsTest, UnknownTypesAndNullObjects) {
    BorrowedObjects borrowed(state);
    const int top = lua_gettop(state);
    ARVec3 value;
    // An unregistered type name is refused without pushing anything, while a null pointer pushes
    // nil and counts as success.
    EXPECT_FALSE(borrowed.push(&value, "ae::NoSuchType"));
    EXPECT_EQ(lua_gettop(state), top);
    EXPECT_TRUE(borrowed.push(nullptr, "ae::ARVec3"));
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
}

}  // namespace
}  // namespace ae::test
