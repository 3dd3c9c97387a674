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
#include "engine/base/bridge/ar_bridge_interface.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/script_host.h"
#include "engine/log/log.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace ae::test {

class RecordingPort : public ArBridgeInterface {
public:
    struct Sent {
        int type;
        MapData data;
    };
    void send_message(int type, int, const MapData& data, int) override { sent.push_back({type, data}); }
    void update_video_frame(const std::string&, int, const std::string&, const std::string&) override {}
    void update_webview_frame(int, int) override {}
    void on_interaction_finish(float, float, float) override {}
    void execute_on_gl_resload_thread(std::shared_ptr<Runnable> runnable) override { runnable->run(); }
    void execute_on_gl_main_thread(std::shared_ptr<Runnable> runnable) override { runnable->run(); }

    // The messages of one type, in order.
    std::vector<MapData> of_type(int type) const {
        std::vector<MapData> found;
        for (const Sent& s : sent) {
            if (s.type == type) found.push_back(s.data);
        }
        return found;
    }

    std::vector<Sent> sent;
};

class AppScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_defalut_log_module();
        ArBridge::get_instance()->set_bridge_interface(&port);
        vm = std::make_unique<ARScriptVM>();
        set_script_host({[this] { return vm.get(); }, nullptr});
    }
    void TearDown() override {
        set_script_host({});
        vm.reset();
        ArBridge::get_instance()->set_bridge_interface(nullptr);
    }

    lua_State* state() const { return vm->get_lua_executor()->get_state(); }

    // Runs the snippet; false when it did not run through.
    bool run(const std::string& code) { return vm->do_string(code); }

    // The global `name` in its text form ("nil", "true", numbers as Lua prints them).
    std::string global(const char* name) { return lua_eval(state(), name); }

    RecordingPort port;
    std::unique_ptr<ARScriptVM> vm;
};

}  // namespace ae::test
