// The conventions every generated binding follows (errors, overloads, conversions, ownership),
// shown on a probe class bound through the same generator, hooks and support header as the
// engine's module.
#include <gtest/gtest.h>

#include <tolua++.h>

#include "engine/bindings/binding_probe.h"
#include "engine/bindings/script_state.h"
#include "engine/log/log.h"
#include "support/test_support.h"

// Opener of the probe's generated bindings, handed to each fixture's ScriptState so that
// ae.test.BindingProbe is registered in the state before SetUp aliases it.
int tolua_binding_probe_open(lua_State* state);

namespace ae::test {
namespace {

// Each test gets its own ScriptState and log capture. BindingProbe::alive is a static shared by
// every test and by the engine-owned probe, so counts are taken relative to its value at SetUp.
class BindingConventions : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before the first script runs, so that error lines from binding calls are
        // produced for LogCapture to read.
        register_defalut_log_module();
        // run returns an empty string on success, so any error text from the alias fails SetUp
        // before the test body starts.
        ASSERT_EQ(lua.run("Probe = ae.test.BindingProbe"), "");
        // Taken once lua exists, so probes made before this point are excluded from alive(), such
        // as a static engine-owned one built by an earlier test.
        alive_before = BindingProbe::alive;
    }
    // Probes made by the test that are still alive.
    int alive() const { return BindingProbe::alive - alive_before; }
    // Binding failures do not make run fail, so counting logged lines with this prefix is how a
    // test checks how many errors a script produced.
    size_t script_errors() const { return log.matching("Lua error::").size(); }

    // Declared before lua, so the capture exists while the state is built and is destroyed after
    // it, because members are destroyed in reverse order.
    LogCapture log;
    ScriptState lua{tolua_binding_probe_open};
    int alive_before = 0;
};

// Neither constructor takes a single number, so both calls fail. The first overload's error text
// is expected exactly twice in all, which is one line per failing call.
TEST_F(BindingConventions, ArgumentErrorOfTheFirstOverloadIsLoggedOnceAndNothingReturned) {
    // Calling the class table always yields one value, nil here.
    ASSERT_EQ(lua.run("n = select('#', Probe:new_local(1)); v = Probe(1)"), "");
    // select('#') of 0 shows that the failed new_local returned no values at all. The call through
    // the class table still assigns nil to v.
    EXPECT_EQ(lua.number("n"), 0);
    EXPECT_TRUE(lua.is_nil("v"));
    EXPECT_EQ(log.matching("Lua error::#ferror in function '#ferror in function 'new'.'"
                           "|argument type:[no object]|argument #2|\n")
                  .size(),
              2u);
    EXPECT_EQ(script_errors(), 2u);
}

// Argument positions count self as #1, so the first real argument is #2. The type named is the one
// the binding expected, not the one it received.
TEST_F(BindingConventions, ArgumentErrorNamesTheExpectedTypeAndPosition) {
    struct Case {
        const char* call;
        const char* text;
    };
    // echo_int is const, so a class table passed as self is reported against 'const
    // ae::test::BindingProbe'. An extra argument is reported as '[no object]' at its own position.
    const Case cases[] = {
        {"p:echo_int(true)", "#ferror in function '#ferror in function 'echo_int'.'|argument type:number|argument #2|\n"},
        {"p:echo_int(1, 2)", "#ferror in function '#ferror in function 'echo_int'.'|argument type:[no object]|argument #3|\n"},
        {"p:echo_bool(1)", "#ferror in function '#ferror in function 'echo_bool'.'|argument type:boolean|argument #2|\n"},
        {"Probe.echo_int(Probe, 1)",
         "#ferror in function '#ferror in function 'echo_int'.'|argument type:const ae::test::BindingProbe|argument #1|\n"},
        {"Probe.engine_owned()",
         "#ferror in function '#ferror in function 'engine_owned'.'|argument type:ae::test::BindingProbe|argument #1|\n"},
    };
    ASSERT_EQ(lua.run("p = Probe()"), "");
    for (const Case& c : cases) {
        // Cleared for each case, so contains() can only match the line of the current call.
        log.clear();
        // Wrapping the call in select('#', ...) counts its results, and 0 means the binding logged
        // the error and returned nothing.
        ASSERT_EQ(lua.run(std::string("n = select('#', ") + c.call + ")"), "") << c.call;
        EXPECT_EQ(lua.number("n"), 0) << c.call;
        EXPECT_TRUE(log.contains(std::string("Lua error::") + c.text)) << c.call;
    }
}

// A string parameter takes a number (12 becomes '12') and nil (becomes ''). An int takes a numeric
// string and truncates it ('2.5' becomes 2). A bool takes nil as false. None of these conversions
// logs an error.
TEST_F(BindingConventions, LooseArgumentsAreConverted) {
    ASSERT_EQ(lua.run("p = Probe()\n"
                      "s = p:echo_string(12); e = p:echo_string(nil); f = p:echo_int('2.5')\n"
                      "b1 = p:echo_bool(nil); b2 = p:echo_bool(true)"),
              "");
    EXPECT_EQ(lua.string("s"), "12");
    EXPECT_EQ(lua.string("e"), "");
    EXPECT_EQ(lua.number("f"), 2);
    EXPECT_FALSE(lua.boolean("b1"));
    EXPECT_TRUE(lua.boolean("b2"));
    EXPECT_EQ(script_errors(), 0u);
}

// With a nil self the method body is skipped and an invalid 'self' line is logged. The call then
// returns its last argument, so 5 and 'y' come back unchanged.
TEST_F(BindingConventions, SelfErrorSkipsTheCallAndHandsBackTheLastArgument) {
    ASSERT_EQ(lua.run("a = Probe.echo_int(nil, 5); b = Probe.echo_string(nil, 'y')"), "");
    EXPECT_EQ(lua.number("a"), 5);
    EXPECT_EQ(lua.string("b"), "y");
    EXPECT_TRUE(log.contains("Lua error::#ferror in function 'invalid 'self' in function 'echo_int''\n"));
}

// A string that is not a number is refused for the int field, and the field keeps 7. The numeric
// string '3' converts for the float field. The single expected error shows that the second
// assignment was accepted.
TEST_F(BindingConventions, FieldAssignmentOfTheWrongKindKeepsTheField) {
    ASSERT_EQ(lua.run("p = Probe(); p.count = 7; p.count = 'abc'; kept = p.count\n"
                      "p.value = '3'; set = p.value"),
              "");
    EXPECT_EQ(lua.number("kept"), 7);
    EXPECT_EQ(lua.number("set"), 3);
    EXPECT_TRUE(log.contains("Lua error::#ferror in function '#vinvalid type in variable assignment.'"
                             "|argument type:number|argument #2|\n"));
    EXPECT_EQ(script_errors(), 1u);
}

// Doubles become integers by truncation toward zero and clamp to the limits of the target type.
// NaN gives 0, and negative values give 0 for unsigned.
TEST_F(BindingConventions, IntegersAreTruncatedAndSaturatedAndDefaultsApply) {
    struct Case {
        const char* expression;
        double expected;
    };
    // Worked examples: bump(-7.5) truncates to -7 and adds one, giving -6. with_defaults(1, nil)
    // passes false as the flag and returns 1. An omitted flag keeps the C++ default true, so
    // with_defaults(1) returns 1 + 100 = 101. Field assignments clamp the same way as arguments
    // do.
    const Case cases[] = {
        {"p:echo_int(2.9)", 2},
        {"p:echo_int(-2.9)", -2},
        {"p:echo_int(1e10)", 2147483647.0},
        {"p:echo_int(-1e10)", -2147483648.0},
        {"p:echo_int(0/0)", 0},
        {"p:echo_unsigned(-5)", 0},
        {"p:echo_unsigned(4294967295.5)", 4294967295.0},
        {"p:echo_unsigned(1e12)", 4294967295.0},
        {"p:bump(-7.5)", -6},
        {"p:with_defaults()", 105},
        {"p:with_defaults(1)", 101},
        {"p:with_defaults(1, nil)", 1},
        {"p:with_defaults(1e20, false)", 2147483647.0},
        {"(function() p.amount = -3; return p.amount end)()", 0},
        {"(function() p.count = 3e9; return p.count end)()", 2147483647.0},
    };
    ASSERT_EQ(lua.run("p = Probe()"), "");
    for (const Case& c : cases) {
        // Each expression is stored in the global r so that lua.number can read it. Every case
        // reads back only what it set itself.
        ASSERT_EQ(lua.run(std::string("r = ") + c.expression), "") << c.expression;
        EXPECT_EQ(lua.number("r"), c.expected) << c.expression;
    }
}

// A table converts to a map of its top-level entries, so the nested table c counts as one entry
// and the result is 3. A number arrives as a null map and gives -1. An explicit nil is refused
// with an error and produces no result.
TEST_F(BindingConventions, TablesArriveAsMapsOwnedByTheBinding) {
    ASSERT_EQ(lua.run("p = Probe()\n"
                      "entries = p:count_entries({a = 1, b = 'x', c = {d = 2}})\n"
                      "not_table = p:count_entries(5)\n"
                      "no_self = Probe.count_entries(nil, {a = 1})\n"
                      "n = select('#', p:count_entries(nil))"),
              "");
    EXPECT_EQ(lua.number("entries"), 3);
    EXPECT_EQ(lua.number("not_table"), -1);
    EXPECT_EQ(lua.number("n"), 0);
    EXPECT_TRUE(log.contains("#ferror in function '#ferror in function 'count_entries'.'|argument type:value|argument #2|\n"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'count_entries'"));  // and the converted map is freed
}

// bump returns void, and its int& parameter comes back as the call's result: 4 goes in and 5 is
// returned.
TEST_F(BindingConventions, OutResultsFollowTheReturnValue) {
    ASSERT_EQ(lua.run("r = Probe():bump(4)"), "");
    EXPECT_EQ(lua.number("r"), 5);
}

// Objects made through the call syntax, new_local and copy are owned by Lua and destroyed when
// collected. An object made by new() is not collected, so only kept survives the two collections
// until its explicit delete.
TEST_F(BindingConventions, LuaOwnedObjectsAreCollectedAndNewOnesAreNot) {
    ASSERT_EQ(lua.run("local a = Probe(); local b = Probe:new_local(); local c = a:copy()\n"
                      "kept = Probe:new()\n"
                      "a, b, c = nil, nil, nil; collectgarbage(); collectgarbage()"),
              "");
    EXPECT_EQ(alive(), 1);
    ASSERT_EQ(lua.run("kept:delete()"), "");
    EXPECT_EQ(alive(), 0);
}

// For each way of making a script-owned probe, delete destroys the object at once and empties its
// userdata. A second run of the destructor would drive alive() to -1, so the later collections and
// the second delete must not free the object again.
TEST_F(BindingConventions, DeleteFreesScriptObjectsOnceAndEmptiesTheirUserdata) {
    const char* makers[] = {"Probe:new()", "Probe()", "Probe():copy()"};
    for (const char* make : makers) {
        log.clear();
        ASSERT_EQ(lua.run(std::string("p = ") + make + "\np:delete()\ncollectgarbage(); collectgarbage()\n"
                                                       "after = p:echo_int(9)\np:delete()"),
                  "")
            << make;
        EXPECT_EQ(alive(), 0) << make;
        EXPECT_EQ(lua.number("after"), 9) << make;  // the self error hands back the argument
        EXPECT_TRUE(log.contains("invalid 'self' in function 'echo_int'")) << make;
        EXPECT_TRUE(log.contains("invalid 'self' in function 'delete'")) << make;
        ASSERT_EQ(lua.run("p = nil; collectgarbage()"), "");
        EXPECT_EQ(alive(), 0) << make;
    }
}

// The engine's static probe can be reached from scripts but is not owned by them. delete is
// therefore refused with a log line, alive stays the same, and count still reads 4.
TEST_F(BindingConventions, DeleteOfAnEngineObjectIsRefused) {
    BindingProbe::engine_owned().count = 4;
    const int engine_alive = BindingProbe::alive;
    ASSERT_EQ(lua.run("e = Probe:engine_owned(); e:delete(); still = e.count"), "");
    EXPECT_EQ(BindingProbe::alive, engine_alive);
    EXPECT_EQ(lua.number("still"), 4);
    EXPECT_TRUE(log.contains("Lua error::delete refused: this ae::test::BindingProbe is not owned by the script"));
}

// Freed memory may be handed out again by the following new() calls. rawequal confirms that each
// new object still gets a fresh userdata rather than the emptied one that a still holds.
TEST_F(BindingConventions, AnObjectMadeAfterADeleteGetsItsOwnUserdata) {
    ASSERT_EQ(lua.run("a = Probe:new(1, 0); a:delete()\n"
                      "for i = 1, 50 do local b = Probe:new(i, 0); if rawequal(a, b) then same = true end; b:delete() end\n"
                      "c = Probe:new(2, 0); count = c.count; c:delete()"),
              "");
    EXPECT_TRUE(lua.is_nil("same"));
    EXPECT_EQ(lua.number("count"), 2);
}

}  // namespace
}  // namespace ae::test
