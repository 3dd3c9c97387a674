// A case VM as the controller makes it (module `ae` opened, installed as the scripts' case VM) and
// a platform port that records the messages the engine sends, for the application binding tests.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <tolua++.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/script_host.h"
#include "engine/log/log.h"
#include "support/lua_eval.h"
#include "support/case_scene_files.h"
#include "support/recording_port.h"
#include "support/test_support.h"

namespace ae::test {

class AppScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_defalut_log_module();
        vm = std::make_unique<ARScriptVM>();
        set_script_host({[this] { return vm.get(); }, nullptr});
    }
    void TearDown() override {
        set_script_host({});
        vm.reset();
    }

    lua_State* state() const { return vm->get_lua_executor()->get_state(); }

    // Runs the snippet; false when it did not run through.
    bool run(const std::string& code) { return vm->do_string(code); }

    // The global `name` in its text form ("nil", "true", numbers as Lua prints them).
    std::string global(const char* name) { return lua_eval(state(), name); }

    // Jobs posted to the GL threads run at once.
    RecordingPort port{true};
    // Scenes that scripts add by name load from here.
    CaseSceneFiles scene_files;
    std::unique_ptr<ARScriptVM> vm;
};

}  // namespace ae::test
