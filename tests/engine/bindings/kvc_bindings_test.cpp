// Key-value coding through class `KVC` of module `ae`, in a script VM that opens the module as
// every case VM does; observers are called through that VM.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <tolua++.h>

#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/script_host.h"
#include "engine/base/utils/kvc.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// An engine object with three keys; "light/level" is declared as an int.
class Lamp : public KVC {
public:
    // Declares the keys on construction, so each new Lamp knows them, including those assigned in
    // the cases below.
    Lamp() { declare_properties(); }

    // Binds each key to a type; the typed setters and getters check against it, as the wrong-type
    // and not-registered logs below show.
    void declare_properties() override {
        declare_property("light/level", typeid(int));
        declare_property("light/color", typeid(ARVec3));
        declare_property("name", typeid(std::string));
    }
    // value must point at an object of the type declared for key, since it is cast without a
    // check; unknown keys are ignored.
    void on_set_property(const std::string& key, const std::string&, const std::string&, const void* value) override {
        if (key == "light/level") level = *static_cast<const int*>(value);
        if (key == "light/color") color = *static_cast<const ARVec3*>(value);
        if (key == "name") name = *static_cast<const std::string*>(value);
    }
    // Writes through out, which must point at the declared type; for an unknown key out is left as
    // it was.
    void on_get_property(const std::string& key, const std::string&, const std::string&, void* out) override {
        if (key == "light/level") *static_cast<int*>(out) = level;
        if (key == "light/color") *static_cast<ARVec3*>(out) = color;
        if (key == "name") *static_cast<std::string*>(out) = name;
    }

    // Defaults that the description case prints and that each reset by assignment restores.
    int level = 1;
    ARVec3 color;
    std::string name = "lamp";
};

class KVCBindings : public ::testing::Test {
protected:
    // The host hands out this fixture's vm, and lamp is pushed as an ae::KVC userdata under the
    // global lamp, so scripts reach the C++ object itself.
    void SetUp() override {
        register_defalut_log_module();
        set_script_host({[this] { return &vm; }, nullptr});
        lua_State* state = vm.get_lua_executor()->get_state();
        tolua_pushusertype(state, &lamp, "ae::KVC");
        lua_setglobal(state, "lamp");
    }
    // Clears the host, whose callback captured this fixture, before the fixture is destroyed.
    void TearDown() override { set_script_host({}); }

    // Runs the snippet and returns the global `r` as text.
    std::string run(const std::string& code) {
        if (!vm.do_string(code)) return "script failed";
        lua_State* state = vm.get_lua_executor()->get_state();
        lua_getglobal(state, "r");
        // lua_isstring is also true for numbers, so a numeric r comes back as its text; nil or a
        // table yields the marker.
        std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "<not a string>";
        lua_pop(state, 1);
        return text;
    }

    // Declared first, so the capture is in place while vm and lamp are built and is destroyed
    // after them.
    LogCapture log;
    ARScriptVM vm;
    Lamp lamp;
};

// Setters return the key. The int setter truncates 2.9 to 2 and -2.9 to -2 and clamps 1e12 to
// 2147483647. String getters return value and key, and nil stores an empty string. An undeclared
// key reads 0 with its key and logs. description lists the keys in sorted order.
TEST_F(KVCBindings, SettersAndGettersHandBackTheKey) {
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"local k = lamp:set_property_int('light/level', 2.9); r = k .. ' ' .. lamp:get_property_int('light/level')",
         "light/level 2"},
        {"lamp:set_property_int('light/level', -2.9); r = lamp:get_property_int('light/level')", "-2"},
        {"lamp:set_property_int('light/level', 1e12); r = lamp:get_property_int('light/level')", "2147483647"},
        {"local v, k = lamp:get_property_string('name'); r = v .. '|' .. k", "lamp|name"},
        {"lamp:set_property_string('name', nil); r = '[' .. lamp:get_property_string('name') .. ']'", "[]"},
        {"lamp:set_property_vec3('light/color', ae.ARVec3(1, 2, 3)); r = lamp:get_property_vec3('light/color'):to_string()",
         "1.000000,2.000000,3.000000"},
        {"local v, k = lamp:get_property_float('light/nothing'); r = v .. '|' .. k", "0|light/nothing"},
        {"r = lamp:description()", "\n{ \n    light/color = 0.000000,0.000000,0.000000\n    light/level = 1\n    name = lamp\n\n}"},
    };
    for (const Case& c : cases) {
        // The global points at this same object, so assigning a fresh Lamp resets level and name
        // for the next case.
        lamp = Lamp();
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    }
    EXPECT_TRUE(log.contains("property type for key: 'light/nothing' is not registered"));
}

TEST_F(KVCBindings, WrongArgumentsAreRefused) {
    // select('#') counts the results: a nil vector or a nil observer makes the call return none,
    // and a nil self hands back the key argument.
    EXPECT_EQ(run("r = select('#', lamp:set_property_vec3('light/color', nil))"), "0");
    EXPECT_TRUE(log.contains("Lua error::#ferror in function '#ferror in function 'set_property_vec3'.'"
                             "|argument type:value|argument #3|\n"));
    EXPECT_EQ(run("r = select('#', lamp:add_observer_for_property('name', nil))"), "0");
    EXPECT_TRUE(log.contains("'add_observer_for_property'.'|argument type:value|argument #3|\n"));
    EXPECT_EQ(run("r = ae.KVC.get_property_int(nil, 'name')"), "name");
    EXPECT_TRUE(log.contains("Lua error::#ferror in function 'invalid 'self' in function 'get_property_int''"));
}

// Setting the unchanged value 1 calls nobody. Going from 1 to 4 calls the observer once with key,
// before and after, and the count is already 1 when the setter returns. The float setter on an int
// key is refused without a call.
TEST_F(KVCBindings, ObserversAreCalledOnceAChangeBeforeTheSetterReturns) {
    EXPECT_EQ(run("calls = {}\n"
                  "lamp:add_observer_for_property('light/level', function(key, before, after)\n"
                  "  calls[#calls + 1] = key .. ':' .. before .. '>' .. after end)\n"
                  "lamp:set_property_int('light/level', 1)\n"
                  "lamp:set_property_int('light/level', 4)\n"
                  "seen_before_return = #calls\n"
                  "lamp:set_property_float('light/level', 9)\n"
                  "r = table.concat(calls, ',') .. ' ' .. seen_before_return"),
              "light/level:1>4 1");
    EXPECT_TRUE(log.contains("set property for key: 'light/level', wrong type of value"));
    // Checking observers from C++ afterwards brings no second call, since the change was already
    // delivered.
    lamp.check_observers();
    EXPECT_EQ(run("r = #calls"), "1");
    // A non-function observer followed by a further change still leaves the count at 1.
    EXPECT_EQ(run("lamp:add_observer_for_property('light/level', 5); lamp:set_property_int('light/level', 6); r = #calls"),
              "1");
}

// The after vector is lent for the call only: read inside it gives 7, and read through kept
// afterwards logs an invalid self.
TEST_F(KVCBindings, ObservedVectorsAreValidDuringTheCallOnly) {
    EXPECT_EQ(run("lamp:add_observer_for_property('light/color', function(key, before, after)\n"
                  "  kept, seen = after, after.x end)\n"
                  "lamp:set_property_vec3('light/color', ae.ARVec3(7, 0, 0))\n"
                  "local z = kept.x\n"
                  "r = seen"),
              "7");
    EXPECT_TRUE(log.contains("invalid 'self' in accessing variable 'x'"));
}

}  // namespace
}  // namespace ae::test
