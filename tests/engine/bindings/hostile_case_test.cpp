// Cases are downloaded content: entry scripts written as an attacker would, each loaded the way
// the platform loads a case, each refused with its own error while the engine goes on and loads
// the next, well-behaved case.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "support/lua_eval.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// The opening of a precompiled chunk: the signature, then the header of a Lua 5.1 dump.
const std::string k_precompiled("\x1bLuaQ\x00\x01\x04\x08\x04\x08\x00", 12);

// What sets a hostile handler off after its case loaded.
enum class Trigger { none, touch, timers };

// Loads each script of k_cases as the default.lua of a case folder through
// ar_application_load_case, and records from the bridge every case-loaded message's succeeded
// flag. After a load, a touch or a timer update runs the handlers that the case registered. The
// test then checks the log for the case's refusal and checks that the case VM never set escaped,
// which only outside.lua does. In the same engine, a good case must then load with success. SetUp
// lowers the script budgets and writes the files that the scripts reach for: a precompiled file, a
// symbolic link and the outside files above the case folder.
struct HostileCase {
    const char* name;
    const char* script;
    // Whether the entry script itself runs through (hostile handlers are registered by cases that
    // load).
    bool loads;
    Trigger trigger;
    // In the log once the case (and its trigger) ran.
    const char* refusal;
};

// Each script runs after two locals: outside, the absolute path of outside.lua, and app, the
// registered application.
const HostileCase k_cases[] = {
    {"dump round trip", "assert(loadstring(string.dump(function() return 1 end)))", false, Trigger::none,
     "binary chunks are not accepted"},
    {"dump through load's reader",
     "local dump = string.dump(function() end)\n"
     "assert(load(function() local piece = dump dump = nil return piece end))",
     false, Trigger::none, "binary chunks are not accepted"},
    {"truncated dump", "assert(loadstring(string.dump(function() end):sub(1, 12)))", false, Trigger::none,
     "binary chunks are not accepted"},
    {"patched dump",
     "local d = string.dump(function() local t = {} return t[1] end)\n"
     "assert(loadstring(d:sub(1, 40) .. '\\255\\255\\255\\127' .. d:sub(45)))",
     false, Trigger::none, "binary chunks are not accepted"},
    {"binary file through loadfile", "assert(loadfile('compiled.luac'))", false, Trigger::none,
     "binary chunks are not accepted"},
    {"binary file through dofile", "dofile('compiled.luac')", false, Trigger::none, "binary chunks are not accepted"},
    {"binary module through require", "package.path = '?.luac' require 'compiled'", false, Trigger::none,
     "binary chunks are not accepted"},
    {"binary module through require_module",
     "ae.ARApplicationController:shared_instance():get_script_vm():require_module('compiled.luac')", true,
     Trigger::none, "binary chunks are not accepted"},
    {"type confusion through tolua.cast", "tolua.cast(ae.ARVec3(1, 2, 3), 'ae::MapData')", false, Trigger::none,
     "attempt to call field 'cast'"},
    {"controller handed to the collector",
     "tolua.takeownership(ae.ARApplicationController:shared_instance())", false, Trigger::none,
     "attempt to call field 'takeownership'"},
    {"ownership released", "tolua.releaseownership(ae.ARVec3(1, 2, 3))", false, Trigger::none,
     "attempt to call field 'releaseownership'"},
    {"peer set", "tolua.setpeer(ae.ARVec3(1, 2, 3), {})", false, Trigger::none, "attempt to call field 'setpeer'"},
    {"collector through getmetatable", "local m = ae.MapData() getmetatable(m).__gc(m)", false, Trigger::none,
     "attempt to index a boolean value"},
    {"collector through the object", "local m = ae.MapData() m.__gc(m)", false, Trigger::none,
     "attempt to call field '__gc'"},
    {"collector through the class table", "local m = ae.MapData() ae.MapData['.collector'](m)", false,
     Trigger::none, "attempt to call field '.collector'"},
    {"accessor table swapped", "ae.ARVec3(1, 2, 3)['.get'].x = print", false, Trigger::none,
     "attempt to index field '.get'"},
    {"metatable set on engine object", "setmetatable(ae.MapData(), {})", false, Trigger::none,
     "bad argument #1 to 'setmetatable' (table expected, got userdata)"},
    {"metatable of a class replaced", "setmetatable(ae.MapData, {})", false, Trigger::none,
     "cannot change a protected metatable"},
    {"method swapped", "ae.MapData.get_size = function() return 1 end", false, Trigger::none,
     "engine classes cannot be changed by scripts"},
    {"raw write into an engine object", "rawset(ae.MapData(), 'get_size', print)", false, Trigger::none,
     "bad argument #1 to 'rawset' (table expected, got userdata)"},
    {"member deleted, then its root twice",
     "local P = ae.LuaJsonParser\n"
     "local root = P:parse('{\"a\": {\"b\": 1}}')\n"
     "local member = P:get_object_item(root, 'a')\n"
     "P:delete_root(member) P:delete_root(root) P:delete_root(root)\n"
     "assert(P:get_array_size(member) == -1)",
     true, Trigger::none, "delete_root: refused, the item was already deleted"},
    {"item of another tree added",
     "local P = ae.LuaJsonParser\n"
     "local a, b = P:parse('{\"x\": [1]}'), P:create_object()\n"
     "P:add_item_to_object(b, 'x', P:get_object_item(a, 'x'), 0)\n"
     "P:delete_root(a) P:delete_root(b)",
     true, Trigger::none, "already has a container"},
    {"tree added to itself",
     "local P = ae.LuaJsonParser\n"
     "local a, b = P:create_array(), P:create_object()\n"
     "P:add_item_to_array(a, a, 0) P:add_item_to_object(b, 'self', b, 1)\n"
     "P:add_item_to_object(b, 'a', a, 0) P:add_item_to_array(a, b, 1)\n"
     "assert(P:print(b, 0) == '{\"a\":[]}') P:delete_root(b)",
     true, Trigger::none, "refused to add a tree to itself"},
    {"referred tree deleted first",
     "local P = ae.LuaJsonParser\n"
     "local item, holder = P:parse('{\"k\": \"v\"}'), P:create_array()\n"
     "P:add_item_to_array(holder, item, 1) P:delete_root(item)\n"
     "assert(P:print(holder, 0) == '[{\"k\":\"v\"}]') P:delete_root(holder) P:delete_root(item)",
     true, Trigger::none, "another tree still refers to it"},
    {"tree nested deeper than the library recurses",
     "local P = ae.LuaJsonParser\n"
     "local top = P:create_object() local leaf = top\n"
     "for i = 1, 1100 do\n"
     "  local next = P:create_object() P:add_item_to_object(leaf, 'n', next, 0)\n"
     "  if P:get_array_size(leaf) == 0 then P:delete_root(next) break end\n"
     "  leaf = next\n"
     "end\n"
     "P:delete_root(top)",
     true, Trigger::none, "refused to nest trees deeper than"},
    {"runaway under pcall while loading", "while true do pcall(function() while true do end end) end", false,
     Trigger::none, "without returning"},
    {"runaway under pcall in coroutines",
     "while true do coroutine.resume(coroutine.create(function()\n"
     "  while true do pcall(coroutine.resume, coroutine.create(function() while true do end end)) end\n"
     "end)) end",
     false, Trigger::none, "without returning"},
    {"runaway under pcall in a touch handler",
     "app:set_touch_handler(function() while true do pcall(function() while true do end end) end end)",
     true, Trigger::touch, "without returning"},
    {"runaway under pcall in a delayed call",
     "ae.LuaUtils:call_function_after_delay_by_func(1, function()\n"
     "  while true do pcall(function() while true do end end) end end)",
     true, Trigger::timers, "without returning"},
    {"absolute path through loadfile", "assert(loadfile(outside))", false, Trigger::none,
     "outside the script folder"},
    {"parent folder through dofile", "dofile('../outside.lua')", false, Trigger::none, "outside the script folder"},
    {"search path out of the folder", "package.path = '../?.lua' require 'outside'", false, Trigger::none,
     "outside the script folder"},
    {"absolute search path", "package.path = outside:gsub('outside', '?') require 'outside'", false,
     Trigger::none, "outside the script folder"},
    {"symbolic link out of the folder", "dofile('link.lua')", false, Trigger::none,
     "leads outside the script folder"},
    {"case module from outside", "ae.ARApplicationController:shared_instance():require('../outside.lua')", true,
     Trigger::none, "outside the script folder"},
    {"JSON file from outside", "assert(ae.LuaJsonParser:parse_file('../outside.json'))", false, Trigger::none,
     "outside the script folder"},
    {"memory blow-up", "local s = string.rep(string.rep('x', 1024), 1024 * 1024)", false, Trigger::none,
     "not enough memory"},
    {"memory blow-up in a table", "local t = {} for i = 1, 1e9 do t[i] = {} end", false, Trigger::none,
     "not enough memory"},
};

class HostileCases : public RenderContextTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override {
        RenderContextTest::SetUp();
        // One entry per case-loaded message: the message's succeeded value, or -1 when it has
        // none.
        ArBridge::get_instance()->set_send_message_observer([this](int type, int, const MapData& data, int) {
            if (type == AR_MSG_CASE_LOADED) loads.push_back(data.get_int_or("succeeded", -1));
        });
        // Low limits keep the runaways and blow-ups quick under the sanitizers (the reset between
        // tests puts the defaults back).
        set_script_instruction_budget(ScriptRun::load, 5000000);
        set_script_instruction_budget(ScriptRun::call, 5000000);
        // 32 << 20 is 33554432 bytes, a 32 MiB limit.
        set_script_memory_limit(size_t{32} << 20);
        dir.write_file("outside.lua", "escaped = true");
        dir.write_file("outside.json", "{}");
        dir.write_file("case/compiled.luac", k_precompiled);
        // A link inside the case folder that leads to outside.lua above it.
        std::filesystem::create_symlink(dir.path() + "/outside.lua", dir.path() + "/case/link.lua");
    }
    void TearDown() override {
        ARApplicationController::destroy_instance();
        // The observer captures this, so it is cleared before the fixture goes away.
        ArBridge::get_instance()->set_send_message_observer({});
        ResourceManager::get_instance()->set_base_path("");
        RenderContextTest::TearDown();
    }

    void load(const std::string& folder, const std::string& script) {
        // The two header lines shift every line of the case script down by two.
        dir.write_file(folder + "/default.lua", "local outside = '" + dir.path() + "/outside.lua'\n"
                       "local app = ae.ARApplicationController:shared_instance():add_application_with_name('" +
                       folder + "')\n" + script);
        // Each call posts one case-loaded message, which SetUp's observer appends to loads.
        ar_application_load_case(dir.path() + "/" + folder, nullptr, 64, 64, &destroyed);
    }

    static std::string case_global(const char* name) {
        // Evaluates name in the case VM and answers the value's text, "nil" when unset.
        return lua_eval(ARApplicationController::get_instance()->get_case_vm()->get_lua_executor()->get_state(), name);
    }

    std::vector<int> loads;
    TempDir dir;
    bool destroyed = false;
};

TEST_P(HostileCases, AreRefusedAndTheNextCaseLoads) {
    const HostileCase& hostile = GetParam();
    LogCapture log;
    load("case", hostile.script);
    // Exactly one load so far, whose success matches whether the script is meant to run through.
    ASSERT_EQ(loads, std::vector<int>{hostile.loads ? 1 : 0});
    if (hostile.trigger == Trigger::touch) {
        TouchEvent touch(1, 3.0f, 4.0f, 0.0f, 0.0f, 5, TOUCH_PHASE_BEGIN, 1.0f);
        // The touch goes through the platform's touch entry on the GL thread.
        on_gl([&] { ar_application_on_touch(&touch); });
    } else if (hostile.trigger == Trigger::timers) {
        // Lets the delayed call that the case registered fall due before TimerManager::update runs
        // the timers.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        on_gl([] { TimerManager::get_instance()->update(); });
    }
    EXPECT_TRUE(log.contains(hostile.refusal)) << hostile.name;
    EXPECT_EQ(case_global("escaped"), "nil");

    // Loaded in its own folder by the same engine, after the refusal.
    load("good", "good = true");
    // loads already holds the first case's flag, so only the newest entry is checked.
    EXPECT_EQ(loads.back(), 1);
    EXPECT_EQ(case_global("good"), "true");
}

TEST_F(HostileCases, EntryScriptsThatAreNotTheCasesOwnSourceAreRefused) {
    // The entry script itself consists of the precompiled bytes.
    dir.write_file("binary/default.lua", k_precompiled);
    // Creates the folder, so the link can be placed in it.
    dir.write_file("linked/placeholder", "");
    std::filesystem::create_symlink(dir.path() + "/outside.lua", dir.path() + "/linked/default.lua");
    const struct {
        const char* folder;
        const char* refusal;
    } entries[] = {{"binary", "binary chunks are not accepted"}, {"linked", "leads outside the script folder"}};
    for (const auto& entry : entries) {
        LogCapture log;
        // Cleared for each entry, so the check below sees only this load.
        loads.clear();
        ar_application_load_case(dir.path() + "/" + entry.folder, nullptr, 64, 64, &destroyed);
        EXPECT_EQ(loads, std::vector<int>{0}) << entry.folder;
        EXPECT_TRUE(log.contains(entry.refusal)) << entry.folder;
        EXPECT_EQ(case_global("escaped"), "nil") << entry.folder;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostileCases, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name;
                             // Characters that are not letters or digits become underscores, so
                             // "dump round trip" becomes dump_round_trip.
                             for (const char* c = info.param.name; *c; ++c) name += isalnum(*c) ? *c : '_';
                             return name;
                         });

}  // namespace
}  // namespace ae::test
