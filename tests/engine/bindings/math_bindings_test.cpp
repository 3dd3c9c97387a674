// Vector, matrix and quaternion classes of module `ae`, driven by Lua snippets in a state that
// opens the module the way the script VM does.
#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/script_bindings.h"
#include "engine/bindings/script_state.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Each case gets a fresh Lua state opened with the base script bindings, plus a log capture.
class MathBindings : public ::testing::Test {
protected:
    void SetUp() override { register_defalut_log_module(); }

    // Evaluates a Lua expression that yields a string (or a value tostring turns into one).
    std::string eval(const std::string& expression) {
        // The parentheses keep the first result only: nil when the binding returned none.
        const std::string error = lua.run("r = tostring((" + expression + "))");
        // On failure the Lua error text comes back with a prefix, so a failing case shows it in
        // place of the expected value.
        return error.empty() ? lua.string("r") : "lua error: " + error;
    }
    // Counts logged binding errors; the bindings log them and carry on instead of raising, so
    // lua.run still returns empty text for a snippet that hit them.
    size_t script_errors() const { return log.matching("Lua error::").size(); }

    // Declared before lua, so the capture exists while the state is built and outlives it.
    LogCapture log;
    ScriptState lua{open_base_script_bindings};
};

struct Case {
    const char* expression;
    const char* expected;
};

TEST_F(MathBindings, ResultsOfTheOperations) {
    // Matrices are built from columns and printed column by column: columns (1, 2) and (3, 4)
    // times (1, 1) give 4,6, and columns (1, 0), (1, 1) times columns (1, 1), (0, 1) give columns
    // (2, 1) and (1, 1). identity() hands back one shared object each call, as rawequal shows, and
    // its right() is the negation of left().
    const Case cases[] = {
        {"ae.ARVec3(1, -2.5, 0):to_string()", "1.000000,-2.500000,0.000000"},
        {"ae.ARVec3():to_string()", "0.000000,0.000000,0.000000"},
        {"ae.ARVec3('1', 2, 3):to_string()", "1.000000,2.000000,3.000000"},
        {"ae.ARVec2(1, 2):to_string()", "1.000000,2.000000"},
        {"(ae.ARVec2(2, 4) / 2):to_string()", "1.000000,2.000000"},
        {"(ae.ARVec3(1, 2, 3) * 2):to_string()", "2.000000,4.000000,6.000000"},
        {"(ae.ARVec3(1, 2, 3) * ae.ARVec3(2, 3, 4)):to_string()", "2.000000,6.000000,12.000000"},
        {"(ae.ARVec4(1, 2, 3, 4) - ae.ARVec4(1, 1, 1, 1)):to_string()", "0.000000,1.000000,2.000000,3.000000"},
        {"ae.ARVec3(0, 0, 0) == ae.ARVec3(5e-7, 0, 0)", "true"},
        {"ae.ARVec3(0, 0, 0) == ae.ARVec3(2e-6, 0, 0)", "false"},
        {"ae.ARVec3(-0.0, 0, 0):all_zero()", "true"},
        {"ae.ARVec3(1e-30, 0, 0):all_zero()", "false"},
        {"ae.ARVec3(3, 0, 4):length()", "5"},
        {"ae.ARVec3(3, 0, 4):normalize():to_string()", "0.600000,0.000000,0.800000"},
        {"ae.ARVec3(1, 0, 0):cross(ae.ARVec3(0, 1, 0)):to_string()", "0.000000,0.000000,1.000000"},
        {"ae.ARVec3(1, 0, 0):vector_angle(ae.ARVec3(0, 2, 0)) - math.pi / 2 < 1e-6", "true"},
        {"ae.ARVec3(0, 0, 0):to_quaternion():to_string()", "0.000000,0.000000,0.000000,1.000000"},
        {"ae.ARQuat():to_string()", "0.000000,0.000000,0.000000,0.000000"},
        {"ae.ARQuat(1, 0, 0, 0):to_string()", "0.000000,0.000000,0.000000,1.000000"},
        {"ae.ARQuat(ae.ARVec3(0, 2, 0), math.pi / 2).y == 2 * math.sin(math.pi / 4)", "false"},
        {"math.abs(ae.ARQuat(ae.ARVec3(0, 2, 0), math.pi / 2).y - 2 * math.sin(math.pi / 4)) < 1e-6", "true"},
        {"ae.ARQuat(1, 0, 0, 0):axis():to_string()", "0.000000,0.000000,1.000000"},
        {"math.abs(ae.ARQuat():angle() - math.pi) < 1e-6", "true"},
        {"(ae.ARQuat() * ae.ARVec3(1, 2, 3)):to_string()", "1.000000,2.000000,3.000000"},
        {"(ae.ARQuat(1, 0, 0, 0) * ae.ARQuat(0, 1, 0, 0)):to_string()", "1.000000,0.000000,0.000000,0.000000"},
        {"ae.ARMat44():to_string()", "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
                                     "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000"},
        {"ae.ARMat44:identity():is_identity()", "true"},
        {"rawequal(ae.ARMat44:identity(), ae.ARMat44:identity())", "true"},
        {"ae.ARMat44:identity():left():to_string()", "1.000000,0.000000,0.000000"},
        {"ae.ARMat44:identity():right():to_string()", "-1.000000,-0.000000,-0.000000"},
        {"(ae.ARMat44:create_translation(ae.ARVec3(1, 2, 3)) * ae.ARVec4(0, 0, 0, 1)):to_string()",
         "1.000000,2.000000,3.000000,1.000000"},
        {"(ae.ARMat44:identity() * ae.ARMat44:zero()):to_string() == ae.ARMat44():to_string()", "true"},
        {"ae.ARMat22(ae.ARVec2(2, 0), ae.ARVec2(0, 4)):inverse():to_string()", "0.500000,-0.000000,-0.000000,0.250000"},
        {"(ae.ARMat22(ae.ARVec2(1, 2), ae.ARVec2(3, 4)) * ae.ARVec2(1, 1)):to_string()", "4.000000,6.000000"},
        {"(ae.ARMat22(ae.ARVec2(1, 0), ae.ARVec2(1, 1)) * ae.ARMat22(ae.ARVec2(1, 1), ae.ARVec2(0, 1))):to_string()",
         "2.000000,1.000000,1.000000,1.000000"},
        {"ae.ARMat22(ae.ARVec2(0, 0), ae.ARVec2(0, 0)) == ae.ARMat22(ae.ARVec2(5e-7, 0), ae.ARVec2(0, 0))", "true"},
        {"(ae.ARMat33(ae.ARVec3(1, 0, 0), ae.ARVec3(0, 2, 0), ae.ARVec3(0, 0, 4)) * ae.ARVec3(1, 1, 1)):to_string()",
         "1.000000,2.000000,4.000000"},
        {"ae.ARMat22():to_string()", "0.000000,0.000000,0.000000,0.000000"},
    };
    // Every case is checked before errors are counted, so a case that only logged shows up in the
    // final count alone.
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    EXPECT_EQ(script_errors(), 0u);
}

// Indices are truncated: 2.9 reads component 2, and -1, 0.5 and NaN all read component 0. On a
// matrix an index picks a column, so m[3.9] is the translation column.
TEST_F(MathBindings, IndexAccessSelectsComponentsAndColumns) {
    const Case cases[] = {
        {"v[0] .. ',' .. v[1] .. ',' .. v[2]", "1,2,3"},
        {"v[2.9]", "3"},
        {"v[-1]", "1"},
        {"v[0.5]", "1"},
        {"v[0/0]", "1"},
        {"(function() v[1] = 7; return v.y end)()", "7"},
        {"m[3.9]:to_string()", "1.000000,2.000000,3.000000,1.000000"},
        {"m[-1]:to_string()", "1.000000,0.000000,0.000000,0.000000"},
    };
    ASSERT_EQ(lua.run("v = ae.ARVec3(1, 2, 3); m = ae.ARMat44:create_translation(ae.ARVec3(1, 2, 3))"), "");
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    EXPECT_EQ(script_errors(), 0u);
}

// Reading or writing past the end logs the index and changes nothing; each case returns v's text
// to show it is intact. 1e10 is logged as 4294967295, the largest 32-bit unsigned value.
TEST_F(MathBindings, OutOfRangeIndexIsLoggedAndLeavesTheValueAlone) {
    const Case cases[] = {
        {"(function() local r = v[3]; return v:to_string() end)()", "ARVec3 operator[] out of boundary:3\n"},
        {"(function() v[1e10] = 5; return v:to_string() end)()", "ARVec3 operator[] out of boundary:4294967295\n"},
        {"(function() local r = ae.ARVec2()[2]; return v:to_string() end)()", "ARVec2 operator[] out of boundary:2\n"},
        {"(function() local r = m[4]; return v:to_string() end)()", "ARMat44 operator[] out of boundary:4\n"},
        {"(function() m[4] = ae.ARVec4(9, 9, 9, 9); return v:to_string() end)()", "ARMat44 operator[] out of boundary:4\n"},
        {"(function() local r = ae.ARMat33()[3]; return v:to_string() end)()", "ARMat33 operator[] out of boundary:3\n"},
    };
    ASSERT_EQ(lua.run("v = ae.ARVec3(1, 2, 3); m = ae.ARMat44()"), "");
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(eval(c.expression), "1.000000,2.000000,3.000000") << c.expression;
        EXPECT_TRUE(log.contains(c.expected)) << c.expression;
    }
    // The refused m[4] write left m all zero.
    EXPECT_EQ(eval("m:to_string() == ae.ARMat44():to_string()"), "true");
}

// Each bad call yields nil and logs exactly one error, naming the function (new, .mul, .div,
// inverse) and the type the first overload wanted at the failing argument. Dividing an ARVec3 is
// refused, though ARVec2 division works above. inverse refuses the shared identity as its self.
TEST_F(MathBindings, ArgumentErrorsNameTheFirstOverload) {
    const Case cases[] = {
        {"ae.ARVec3(1, 2)", "#ferror in function '#ferror in function 'new'.'|argument type:[no object]|argument #2|\n"},
        {"ae.ARMat44(ae.ARVec4())", "#ferror in function '#ferror in function 'new'.'|argument type:[no object]|argument #2|\n"},
        {"ae.ARQuat(1, 2, 3)", "#ferror in function '#ferror in function 'new'.'|argument type:[no object]|argument #2|\n"},
        {"ae.ARVec3() * nil", "#ferror in function '#ferror in function '.mul'.'|argument type:value|argument #2|\n"},
        {"ae.ARVec3() * ae.ARQuat()",
         "#ferror in function '#ferror in function '.mul'.'|argument type:const ae::ARVec3|argument #2|\n"},
        {"ae.ARVec3() / 2", "#ferror in function '#ferror in function '.div'.'|argument type:const ae::ARVec3|argument #2|\n"},
        {"ae.ARMat44() * 2",
         "#ferror in function '#ferror in function '.mul'.'|argument type:const ae::ARMat44|argument #2|\n"},
        {"ae.ARMat22() * ae.ARMat33()",
         "#ferror in function '#ferror in function '.mul'.'|argument type:const ae::ARMat22|argument #2|\n"},
        {"ae.ARMat44:identity():inverse()",
         "#ferror in function '#ferror in function 'inverse'.'|argument type:ae::ARMat44|argument #1|\n"},
        {"ae.ARQuat() * 2", "#ferror in function '#ferror in function '.mul'.'|argument type:const ae::ARQuat|argument #2|\n"},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(eval(c.expression), "nil") << c.expression;
        EXPECT_EQ(log.matching("Lua error::").size(), 1u) << c.expression;
        EXPECT_TRUE(log.contains(std::string("Lua error::") + c.expected)) << c.expression;
    }
}

// A field takes a number or a numeric string ('3' becomes 3), and for anything else it logs and
// keeps its value, two refusals here. Quaternion components are floats, so 0.1 reads back as float
// 0.1 widened to double.
TEST_F(MathBindings, FieldsConvertTheirValuesOrKeepThem) {
    ASSERT_EQ(lua.run("v = ae.ARVec3(1, 2, 3); v.x = 'abc'; a = v.x; v.y = '3'; b = v.y; v.z = true; c = v.z\n"
                      "q = ae.ARQuat(); q.x = 0.1; d = q.x"),
              "");
    EXPECT_EQ(lua.number("a"), 1);
    EXPECT_EQ(lua.number("b"), 3);
    EXPECT_EQ(lua.number("c"), 3);
    EXPECT_EQ(lua.number("d"), static_cast<double>(0.1f));
    EXPECT_EQ(log.matching("Lua error::#ferror in function '#vinvalid type in variable assignment.'"
                           "|argument type:number|argument #2|\n")
                  .size(),
              2u);
}

// Indexing a matrix gives a copy, so writing to it leaves m alone (by_index 0). A column field is
// a reference, so writing to it changes m (by_field 6). A column field takes an ARVec4 and refuses
// an ARVec3.
TEST_F(MathBindings, ColumnFieldIsAReferenceAndIndexReadACopy) {
    ASSERT_EQ(lua.run("m = ae.ARMat44()\n"
                      "local copy = m[0]; copy.x = 5; by_index = m.x.x\n"
                      "local column = m.x; column.x = 6; by_field = m.x.x\n"
                      "m.y = ae.ARVec4(1, 2, 3, 4); assigned = m[1]:to_string()\n"
                      "m.z = ae.ARVec3()"),
              "");
    EXPECT_EQ(lua.number("by_index"), 0);
    EXPECT_EQ(lua.number("by_field"), 6);
    EXPECT_EQ(lua.string("assigned"), "1.000000,2.000000,3.000000,4.000000");
    EXPECT_TRUE(log.contains("#vinvalid type in variable assignment.'|argument type:ae::ARVec4|argument #2|"));
}

// The column taken from a temporary matrix keeps that matrix alive through two collections, so y =
// 5 still lands in it. After an explicit delete, each use of m's inner column logs an invalid
// self.
TEST_F(MathBindings, AColumnReferenceKeepsItsMatrixAndDiesWithIt) {
    ASSERT_EQ(lua.run("local column = ae.ARMat44:create_translation(ae.ARVec3(1, 2, 3)).w\n"
                      "collectgarbage(); collectgarbage()\n"
                      "column.y = 5; kept = column:to_string()\n"
                      "local m = ae.ARMat33:new(); local inner = m.z\n"
                      "m:delete(); inner.x = 1; after = inner:to_string()"),
              "");
    EXPECT_EQ(lua.string("kept"), "1.000000,5.000000,3.000000,1.000000");
    EXPECT_TRUE(log.contains("invalid 'self' in accessing variable 'x'"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'to_string'"));
}

// identity() and zero() are shared const objects: assigning a column is refused with a log naming
// const ae::ARMat44, and writes through their columns leave them as they were.
TEST_F(MathBindings, SharedMatricesCannotBeChangedThroughTheirFields) {
    ASSERT_EQ(lua.run("local i = ae.ARMat44:identity()\n"
                      "i.x = ae.ARVec4(9, 9, 9, 9)\n"
                      "local column = i.y; column.y = 9\n"
                      "local z = ae.ARMat44:zero(); z.w.w = 9\n"
                      "still_identity = ae.ARMat44:identity():is_identity()\n"
                      "still_zero = ae.ARMat44:zero():to_string() == ae.ARMat44():to_string()"),
              "");
    EXPECT_TRUE(lua.boolean("still_identity"));
    EXPECT_TRUE(lua.boolean("still_zero"));
    EXPECT_TRUE(log.contains("Lua error::#ferror in function '#vinvalid type in variable assignment.'"
                             "|argument type:const ae::ARMat44|argument #1|\n"));
}

// decompose_matrix writes into the three objects passed in. A zero matrix yields zero translation
// and scale and the identity rotation (w 1). A TRS matrix from (1, 2, 3), the identity rotation
// and scale 2 yields those parts back. ARQuat(0, 0, 0, 1), taking w first, is z = 1 and w = 0, a
// half turn about z.
TEST_F(MathBindings, OperationsWriteIntoTheScriptsObjects) {
    ASSERT_EQ(lua.run("t, r, s = ae.ARVec3(9, 9, 9), ae.ARQuat(), ae.ARVec3(9, 9, 9)\n"
                      "ae.ARMat44():decompose_matrix(t, r, s)\n"
                      "zero_parts = t:to_string() .. '|' .. r:to_string() .. '|' .. s:to_string()\n"
                      "local m = ae.ARMat44:create_from_trs(ae.ARVec3(1, 2, 3), ae.ARQuat(1, 0, 0, 0), ae.ARVec3(2, 2, 2))\n"
                      "m:decompose_matrix(t, r, s)\n"
                      "trs_parts = t:to_string() .. '|' .. r:to_string() .. '|' .. s:to_string()\n"
                      "q = ae.ARQuat(); q:rotation(ae.ARVec3(0, 0, 1), ae.ARVec3(0, 0, -1)); turned = q:to_string()\n"
                      "swing, twist = ae.ARQuat(), ae.ARQuat()\n"
                      "q:swing_twist_decomposition(ae.ARQuat(0, 0, 0, 1), ae.ARVec3(0, 0, 1), swing, twist)\n"
                      "split = swing:to_string() .. '|' .. twist:to_string()"),
              "");
    EXPECT_EQ(lua.string("zero_parts"), "0.000000,0.000000,0.000000|0.000000,0.000000,0.000000,1.000000|"
                                        "0.000000,0.000000,0.000000");
    EXPECT_EQ(lua.string("trs_parts"), "1.000000,2.000000,3.000000|0.000000,0.000000,0.000000,1.000000|"
                                       "2.000000,2.000000,2.000000");
    // Turning (0, 0, 1) onto (0, 0, -1) is a half turn, here about -y: y = -1 and w = -0.
    EXPECT_EQ(lua.string("turned"), "0.000000,-1.000000,0.000000,-0.000000");
    // A half turn about the direction itself is all twist.
    EXPECT_EQ(lua.string("split"), "0.000000,0.000000,0.000000,1.000000|0.000000,0.000000,1.000000,0.000000");
}

// column:delete is refused because the column belongs to m; m:delete works, and a later use of m
// logs an invalid self. v, made by the script, is deleted and then collected after v = nil.
TEST_F(MathBindings, ScriptsDestroyOnlyWhatTheyMade) {
    ASSERT_EQ(lua.run("m = ae.ARMat44:new(); column = m.x; column:delete(); m:delete(); after = m:to_string()\n"
                      "v = ae.ARVec3(1, 2, 3); v:delete(); v = nil; collectgarbage()"),
              "");
    EXPECT_TRUE(log.contains("delete refused: this ae::ARVec4 is not owned by the script"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'to_string'"));
}

}  // namespace
}  // namespace ae::test
