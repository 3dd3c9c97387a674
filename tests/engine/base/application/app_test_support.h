// Shared pieces of the application tests: a controller stand-in that names the current
// application, and a script VM with handles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/base/application/application_host.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"
#include "support/lua_eval.h"
#include "support/recording_port.h"

namespace ae::test {

// Stands in for the controller while it lives: names the current application and makes default
// ones; the controller's lookups come back after it.
class FakeHost {
public:
    FakeHost()
        : _replaced(set_application_host({[this] { return current; },
                                          [this](const std::string& name) {
                                              added.push_back(name);
                                              return current;
                                          }})) {}
    ~FakeHost() { set_application_host(std::move(_replaced)); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    ARApplication* current = nullptr;
    std::vector<std::string> added;

private:
    ApplicationHost _replaced;
};

// A script VM whose globals record calls in the table `calls`.
class ScriptFixture {
public:
    ScriptFixture() {
        vm->do_string("calls = {}\n"
                      "function record(name) return function(...) calls[#calls + 1] = name end end\n");
    }
    LuaHandler* handler() const { return vm->get_lua_handler(); }
    lua_State* state() const { return vm->get_lua_executor()->get_state(); }
    // Defines a global function `name` that records its name and returns its handle number.
    int handle(const std::string& name) {
        vm->do_string(name + " = record('" + name + "')");
        return handler()->register_handle(name);
    }
    // The same, kept as a function number.
    int function(const std::string& name) {
        vm->do_string(name + " = record('" + name + "')");
        lua_getglobal(state(), name.c_str());
        int number = lua_ref_function(state(), -1);
        lua_pop(state(), 1);
        return number;
    }
    std::string calls() { return lua_eval(state(), "table.concat(calls, ',')"); }

    std::unique_ptr<ARScriptVM> vm = std::make_unique<ARScriptVM>();
};

}  // namespace ae::test
