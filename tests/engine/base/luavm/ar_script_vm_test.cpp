/*
 * Tests ARScriptVM against a temporary folder laid out as a case folder and a template folder,
 * which are wired into the ResourceManager singleton as base and template paths. The script host
 * is pointed at case_vm, so a template require made on another VM ends up running inside case_vm.
 * Because the host and the paths are process-wide, TearDown empties them again. dir is declared
 * before case_vm, so the folder outlives the VM.
 */
#include "engine/base/luavm/ar_script_vm.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/base/luavm/lua_handler.h"
#include "engine/base/luavm/script_host.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace {

class ARScriptVMTest : public ::testing::Test {
protected:
    void SetUp() override {
        ae::set_script_host({[this] { return &case_vm; }, nullptr});
        ae::ResourceManager::get_instance()->set_base_path(dir.path() + "/case");
        ae::ResourceManager::get_instance()->set_template_path(dir.path() + "/templete");
    }
    void TearDown() override {
        ae::set_script_host({});
        ae::ResourceManager::get_instance()->set_base_path("");
        ae::ResourceManager::get_instance()->set_template_path("");
    }
    std::string eval(ae::ARScriptVM& vm, const std::string& expression) {
        return ae::test::lua_eval(vm.get_lua_executor()->get_state(), expression);
    }

    ae::test::TempDir dir;
    ae::ARScriptVM case_vm;
};

TEST_F(ARScriptVMTest, TheHandlerWorksOnTheExecutorsState) {
    EXPECT_NE(case_vm.get_lua_executor()->get_state(), nullptr);
    // The handler and the executor share one lua_State, so globals set through do_string are
    // visible to handler calls.
    EXPECT_EQ(case_vm.get_lua_handler()->get_lua_state(), case_vm.get_lua_executor()->get_state());
    EXPECT_NE(case_vm.get_lua_utils(), nullptr);
    EXPECT_TRUE(case_vm.do_string("x = 1"));
    EXPECT_EQ(eval(case_vm, "x"), "1");
}

TEST_F(ARScriptVMTest, RequireRunsCaseModulesAndFailuresStayInTheLog) {
    dir.write_file("case/module.lua", "loaded = (loaded or 0) + 1\n");
    dir.write_file("case/broken.lua", "error('module failed')\n");
    // The name is resolved under the case folder set as the base path.
    case_vm.require("module.lua");
    EXPECT_EQ(eval(case_vm, "loaded"), "1");

    ae::test::LogCapture log;
    case_vm.require("");
    EXPECT_TRUE(log.contains("ARScriptVM::require failed, empty file name"));
    // What the binding of require_module does: a module that fails, run from inside a running
    // chunk, leaves that chunk running.
    lua_State* state = case_vm.get_lua_executor()->get_state();
    // The VM's address rides as a light-userdata upvalue so the C closure can reach it; the Lua
    // name require_module is defined here by the test.
    lua_pushlightuserdata(state, &case_vm);
    lua_pushcclosure(
        state,
        [](lua_State* s) {
            static_cast<ae::ARScriptVM*>(lua_touserdata(s, lua_upvalueindex(1)))->require(lua_tostring(s, 1));
            return 0;
        },
        1);
    lua_setglobal(state, "require_module");
    // The failing module is logged, yet do_string still returns true and after = 2 runs, so a
    // module error does not abort the calling chunk.
    EXPECT_TRUE(case_vm.do_string("before = 1 require_module('broken.lua') after = 2"));
    EXPECT_TRUE(log.contains("module failed"));
    EXPECT_EQ(eval(case_vm, "after"), "2");
}

TEST_F(ARScriptVMTest, TemplateModulesRunInTheCaseVmUnderTheTemplateEnvironment) {
    dir.write_file("templete/tpl.lua", "value = 'from template'\nlocal n = 2\ncount = n * 2\n");
    ae::ARScriptVM template_vm;
    ASSERT_TRUE(case_vm.do_string("_TEMPLETE_ENV = {}"));
    // Called on template_vm but run in case_vm with _TEMPLETE_ENV as the chunk's environment, so
    // value and count land in that table and not among case_vm's globals.
    template_vm.templete_require("tpl.lua");
    EXPECT_EQ(eval(case_vm, "_TEMPLETE_ENV.value"), "from template");
    EXPECT_EQ(eval(case_vm, "_TEMPLETE_ENV.count"), "4");
    EXPECT_EQ(eval(case_vm, "value"), "nil") << "the case's own globals are untouched";
    EXPECT_EQ(eval(template_vm, "_TEMPLETE_ENV"), "nil");

    ae::test::LogCapture log;
    ASSERT_TRUE(case_vm.do_string("_TEMPLETE_ENV = nil"));
    // With _TEMPLETE_ENV set to nil the run fails, and the Lua error it logs mentions setfenv.
    template_vm.templete_require("missing.lua");
    EXPECT_TRUE(log.contains("Lua Error:"));
    EXPECT_TRUE(log.contains("setfenv"));
}

}  // namespace
