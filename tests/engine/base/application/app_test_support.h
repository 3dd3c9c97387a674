// Shared pieces of the application tests: a platform port that records what the engine sends,
// a controller stand-in that names the current application, and a script VM with handles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/base/application/application_host.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_interface.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"
#include "support/lua_eval.h"

namespace ae::test {

struct SentMessage {
    int type;
    MapData data;
};

// Installed as the bridge's platform port while it lives.
class RecordingPort : public ArBridgeInterface {
public:
    RecordingPort() { ArBridge::get_instance()->set_bridge_interface(this); }
    ~RecordingPort() override { ArBridge::get_instance()->set_bridge_interface(nullptr); }

    void send_message(int type, int, const MapData& data, int) override { sent.push_back({type, data}); }
    void update_video_frame(const std::string&, int, const std::string&, const std::string&) override {}
    void update_webview_frame(int, int) override {}
    void on_interaction_finish(float, float, float) override {}
    void execute_on_gl_resload_thread(std::shared_ptr<Runnable>) override {}
    void execute_on_gl_main_thread(std::shared_ptr<Runnable>) override {}

    std::vector<int> types() const {
        std::vector<int> result;
        for (const SentMessage& message : sent) result.push_back(message.type);
        return result;
    }
    std::vector<SentMessage> of_type(int type) const {
        std::vector<SentMessage> result;
        for (const SentMessage& message : sent) {
            if (message.type == type) result.push_back(message);
        }
        return result;
    }

    std::vector<SentMessage> sent;
};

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
