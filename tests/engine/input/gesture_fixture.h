// A script scene for gesture tests on a 1000 x 1000 screen: its perspective camera (fov 90, near
// 1, far 5000) placed by look(), boxes to drag and click, a real script VM whose functions the
// world host calls for handlers, and a port that records what the engine tells the platform.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/data/gesture_event.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/ar_scene.h"
#include "engine/system/world/world_test_host.h"
#include "support/recording_port.h"

namespace ae::test {

// Handlers run in the VM: entity handlers by script handle, node handlers as kept functions.
class ScriptedWorldHost : public WorldTestHost {
public:
    void call_script_handle(int function_id) override { vm.get_lua_handler()->invoke_handle(function_id); }
    void call_kept_function(int function_id) override {
        vm.get_lua_handler()->invoke_lua_callback(function_id, nullptr);
    }
    void relocate_current_scene() override { ++relocations; }
    LuaHandler* get_lua_handler() override { return vm.get_lua_handler(); }

    ARScriptVM vm;
    int relocations = 0;
};

// Public, so that tables of cases can play on it.
class GestureTest : public ::testing::Test {
public:
    GestureTest();
    ~GestureTest() override;

    // A new, empty scene in place of the present one, its camera looking down from (0, 1000, 0).
    void fresh_scene();
    void look(const glm::vec3& eye, const glm::vec3& center, const glm::vec3& up, float far = 5000.0f);
    // A touchable entity at `position` drawn by a box of those half extents.
    Entity* add_box(const std::string& name, const glm::vec3& position, const glm::vec3& half_extents);
    // The global's text in the VM.
    std::string script(const std::string& expression);
    // A script function as the VM keeps it for native callers.
    int keep(const std::string& global);
    // The "type" of every message 1801, with its "id": "id:type".
    std::vector<std::string> events() const;

    ScriptedWorldHost host;
    RecordingPort port;
    std::unique_ptr<ARScene> scene;
    Entity* camera = nullptr;

private:
    WorldHost* _previous;
};

// One finger at (x, y) moved by (dx, dy); two fingers 100 pixels apart around (x, y), each moved
// by (dx, dy).
GestureEvent one_finger(int kind, float x, float y, float dx = 0, float dy = 0, bool flag = false);
GestureEvent two_fingers(int kind, float x, float y, float dx, float dy, bool flag = false);
// The event as the controller hands it to a model.
GestureEvent phased(GestureEvent event, int phase);

}  // namespace ae::test
