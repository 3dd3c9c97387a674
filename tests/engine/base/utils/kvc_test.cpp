/*
 * Tests the KVC key-value base class through Probe, whose declare_property calls register each key
 * with a type and whose hooks store and read real fields. Typed setters check the key's declared
 * type, call on_set_property and notify Lua observers with the old and new value. check_observers
 * later compares each observed key's remembered value with a fresh read through on_get_property,
 * so direct field changes are reported too. The fixture installs a script host that hands KVC the
 * test's ARScriptVM, defines Lua observers that append to a global calls table, and keeps them by
 * reference number; TearDown clears the host.
 */
#include "engine/base/utils/kvc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <lua.hpp>

#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/script_host.h"
#include "engine/base/utils/fnv_hash.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

// A node-like object whose hooks dispatch on the key's 64-bit FNV-1a hash, as engine objects do.
class Probe : public ae::KVC {
public:
    // Properties are declared in the constructor, before any test touches them.
    Probe() { declare_properties(); }

    void declare_properties() override {
        declare_property("node/alpha", typeid(float));
        declare_property("node/position", typeid(ae::ARVec3));
        declare_property("node/count", typeid(int));
        declare_property("node/visible", typeid(bool));
        declare_property("node/rotation", typeid(ae::ARQuat));
        declare_property("name", typeid(std::string));
        declare_property("node/ghost", typeid(int));  // declared, but the hooks do not know it
    }

    // group and name are the key split at its first slash; seen records them so a test can check
    // the split and whether the hook ran at all; value points at an object of the declared type.
    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override {
        seen.push_back(group + "|" + name);
        switch (ae::fnv1a_64(key)) {
            case ae::fnv1a_64("node/alpha"): alpha = *static_cast<const float*>(value); break;
            case ae::fnv1a_64("node/position"): position = *static_cast<const ae::ARVec3*>(value); break;
            case ae::fnv1a_64("node/count"): count = *static_cast<const int*>(value); break;
            case ae::fnv1a_64("node/visible"): visible = *static_cast<const bool*>(value); break;
            case ae::fnv1a_64("node/rotation"): rotation = *static_cast<const ae::ARQuat*>(value); break;
            case ae::fnv1a_64("name"): label = *static_cast<const std::string*>(value); break;
            default: break;
        }
    }

    // A key the switch misses leaves out untouched; the tests show such a key reading back as 0.
    void on_get_property(const std::string& key, const std::string&, const std::string&, void* out) override {
        switch (ae::fnv1a_64(key)) {
            case ae::fnv1a_64("node/alpha"): *static_cast<float*>(out) = alpha; break;
            case ae::fnv1a_64("node/position"): *static_cast<ae::ARVec3*>(out) = position; break;
            case ae::fnv1a_64("node/count"): *static_cast<int*>(out) = count; break;
            case ae::fnv1a_64("node/visible"): *static_cast<bool*>(out) = visible; break;
            case ae::fnv1a_64("node/rotation"): *static_cast<ae::ARQuat*>(out) = rotation; break;
            case ae::fnv1a_64("name"): *static_cast<std::string*>(out) = label; break;
            default: break;
        }
    }

    // These starting values appear as the "before" side of the first notifications and in
    // description().
    float alpha = 1.0f;
    ae::ARVec3 position;
    int count = 2;
    bool visible = false;
    ae::ARQuat rotation;
    std::string label = "x";
    // Log of group|name pairs passed to on_set_property.
    std::vector<std::string> seen;
};

class KVCTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_defalut_log_module();
        // The host's getter hands KVC the VM to call observers in; an empty host means no VM.
        ae::set_script_host({[this] { return &vm; }, nullptr});
        // observe stringifies both values with tostring; observe_objects records tolua.type of
        // each value, showing which user type it was pushed as.
        ASSERT_TRUE(vm.do_string("calls = {}\n"
                                 "function observe(key, before, after)\n"
                                 "  calls[#calls + 1] = key .. ' ' .. tostring(before) .. ' ' .. tostring(after)\n"
                                 "end\n"
                                 "function observe_objects(key, before, after)\n"
                                 "  calls[#calls + 1] = key .. ' ' .. tolua.type(before) .. ' ' .. tolua.type(after)\n"
                                 "end\n"));
        observer = keep("observe");
        object_observer = keep("observe_objects");
    }
    void TearDown() override { ae::set_script_host({}); }

    // Pushes a global function, stores a registry reference via lua_ref_function and pops the
    // function, leaving the stack as it was; the returned number is what add_observer_for_property
    // takes.
    int keep(const char* global) {
        lua_State* state = vm.get_lua_executor()->get_state();
        lua_getglobal(state, global);
        int number = ae::lua_ref_function(state, -1);
        lua_pop(state, 1);
        return number;
    }
    // Walks the 1-based calls table until the first nil; the final pop removes both that nil and
    // the table.
    std::vector<std::string> calls() {
        lua_State* state = vm.get_lua_executor()->get_state();
        std::vector<std::string> found;
        lua_getglobal(state, "calls");
        for (int i = 1;; ++i) {
            lua_rawgeti(state, -1, i);
            if (lua_isnil(state, -1)) break;
            found.push_back(lua_tostring(state, -1));
            lua_pop(state, 1);
        }
        lua_pop(state, 2);
        return found;
    }

    ae::ARScriptVM vm;
    int observer = -1;
    int object_observer = -1;
    Probe probe;
};

TEST_F(KVCTest, ObserversHearOldAndNewValuesOnceAChange) {
    // Observers are registered by key and reference number.
    probe.add_observer_for_property("node/alpha", observer);
    probe.add_observer_for_property("node/count", observer);
    probe.add_observer_for_property("node/visible", observer);
    probe.add_observer_for_property("name", observer);
    EXPECT_TRUE(calls().empty()) << "adding an observer calls nothing";

    probe.set_property_float("node/alpha", 2.0f);
    probe.set_property_int("node/count", 5);
    probe.set_property_bool("node/visible", true);
    probe.set_property_string("name", "y");
    // Each entry is key, old value, new value: floats print as Lua numbers and bools as
    // true/false.
    std::vector<std::string> expected = {"node/alpha 1 2", "node/count 2 5", "node/visible false true", "name x y"};
    EXPECT_EQ(calls(), expected);

    // The setters already refreshed the remembered values, so the check finds no change.
    probe.check_observers();
    EXPECT_EQ(calls().size(), 4u) << "nothing changed since";

    // Changes made behind the object's back are found by the per-frame check, in key order.
    probe.count = 6;
    // nextafter makes the smallest possible float change, showing that scalar comparison is exact;
    // both changes are reported in sorted key order, alpha before count, and the prefix match
    // allows for the extra digits Lua prints.
    probe.alpha = std::nextafter(2.0f, 3.0f);
    probe.check_observers();
    auto after = calls();
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[4].rfind("node/alpha 2 2.0000", 0), 0u) << after[4];
    EXPECT_EQ(after[5], "node/count 5 6");
}

TEST_F(KVCTest, VectorsAndQuaternionsReachScriptsAsObjects) {
    probe.add_observer_for_property("node/position", object_observer);
    probe.add_observer_for_property("node/rotation", object_observer);
    // Vector comparison uses the same tolerance as ARVec3 ==, so a 0.0000005 move counts as no
    // change.
    probe.set_property_vec3("node/position", ae::ARVec3(0.0000005f, 0, 0));
    EXPECT_TRUE(calls().empty()) << "a vector that moved by less than 0.000001 has not changed";
    probe.set_property_vec3("node/position", ae::ARVec3(1, 0, 0));
    probe.set_property_quat("node/rotation", ae::ARQuat(1, 0, 0, 0));
    // Vectors and quaternions are pushed to Lua as user objects typed ae::ARVec3 and ae::ARQuat.
    std::vector<std::string> expected = {"node/position ae::ARVec3 ae::ARVec3", "node/rotation ae::ARQuat ae::ARQuat"};
    EXPECT_EQ(calls(), expected);
    EXPECT_TRUE(probe.get_property_vec3("node/position") == ae::ARVec3(1, 0, 0));
}

TEST_F(KVCTest, UnknownKeysAndWrongTypesAreRefused) {
    probe.add_observer_for_property("node/alpha", observer);
    probe.seen.clear();
    ae::test::LogCapture log;
    // A setter whose type differs from the declared one logs and changes nothing; a read with the
    // wrong type, or of an undeclared key, returns 0.
    probe.set_property_int("node/alpha", 3);
    EXPECT_TRUE(log.contains("set property for key: 'node/alpha', wrong type of value"));
    EXPECT_EQ(probe.get_property_int("node/alpha"), 0);
    probe.set_property_float("node/missing", 1.0f);
    EXPECT_TRUE(log.contains("property type for key: 'node/missing' is not registered"));
    EXPECT_EQ(probe.get_property_float("node/missing"), 0.0f);
    probe.add_observer_for_property("node/missing", observer);
    probe.remove_observer_for_property("node/missing");
    // Set, get, add observer and remove observer on an undeclared key each log once, four lines in
    // all.
    EXPECT_EQ(log.matching("'node/missing' is not registered").size(), 4u);
    EXPECT_TRUE(probe.seen.empty()) << "no hook ran";
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(probe.alpha, 1.0f);

    // A declared key the hooks do not know reads as zero and never fires.
    probe.add_observer_for_property("node/ghost", observer);
    // The hooks ignore ghost, so the value read back stays 0, no change is seen and the observer
    // never runs.
    probe.set_property_int("node/ghost", 9);
    EXPECT_EQ(probe.get_property_int("node/ghost"), 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(KVCTest, KeysSplitIntoGroupAndNameAtTheFirstSlash) {
    const struct {
        const char* key;
        const char* seen;
    } cases[] = {{"node/alpha", "node|alpha"}, {"name", "|"}};
    // "name" has no slash, so the hook gets an empty group and an empty name, which seen records
    // as "|".
    for (const auto& c : cases) {
        probe.seen.clear();
        // The setter must match each key's declared type, hence the branch.
        if (std::string(c.key) == "name") {
            probe.set_property_string(c.key, "z");
        } else {
            probe.set_property_float(c.key, 0.5f);
        }
        ASSERT_EQ(probe.seen.size(), 1u) << c.key;
        EXPECT_EQ(probe.seen[0], c.seen) << c.key;
    }
}

TEST_F(KVCTest, RemovedObserversStaySilent) {
    probe.add_observer_for_property("node/count", observer);
    // After removal, neither a setter nor the per-frame check calls the observer.
    probe.remove_observer_for_property("node/count");
    probe.set_property_int("node/count", 10);
    probe.count = 11;
    probe.check_observers();
    EXPECT_TRUE(calls().empty());
}

TEST_F(KVCTest, WithoutAScriptVmTheChangeIsStillTakenIn) {
    probe.add_observer_for_property("node/count", observer);
    // Without a host the setter still stores and remembers the value, only logging that no Lua
    // handler exists; once the VM is back, check_observers finds nothing new.
    ae::set_script_host({});
    ae::test::LogCapture log;
    probe.set_property_int("node/count", 3);
    EXPECT_TRUE(log.contains("lua_handler is nullptr!"));
    ae::set_script_host({[this] { return &vm; }, nullptr});
    probe.check_observers();
    EXPECT_TRUE(calls().empty()) << "the value seen without a VM counts as seen";
}

TEST_F(KVCTest, DescriptionListsKeysInOrder) {
    // description() lists every declared key in sorted order with its value read through the hook:
    // floats with six decimals, bools as 0/1, vectors and quaternions via to_string, and the
    // unhooked ghost key as 0.
    EXPECT_EQ(probe.description(),
              "\n{ \n"
              "    name = x\n"
              "    node/alpha = 1.000000\n"
              "    node/count = 2\n"
              "    node/ghost = 0\n"
              "    node/position = 0.000000,0.000000,0.000000\n"
              "    node/rotation = 0.000000,0.000000,0.000000,0.000000\n"
              "    node/visible = 0\n"
              "\n}");
}

}  // namespace
