// Sessions on a current script scene: entities with a transform for actions to move, a clock the
// test steps for start delays, and the controller's case VM for the script handlers sessions
// call (loaded only by the tests that need it).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <glm/vec3.hpp>
#include <lua.hpp>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/utils/clock.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/transform_component.h"
#include "node_fixture.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace ae::test {

class SessionTest : public NodeTest {
protected:
    SessionTest() {
        s_now = 1000;
        set_wall_clock_source([] { return s_now; });
    }
    ~SessionTest() override {
        set_wall_clock_source(nullptr);
        if (vm) ARApplicationController::destroy_instance();
        ResourceManager::get_instance()->set_base_path("");
    }

    Entity* add_box(const char* name, const glm::vec3& position = glm::vec3(0.0f), Entity* parent = nullptr) {
        Entity* entity = add(name, parent);
        auto* transform = static_cast<TransformComponent*>(entity->add_component(COMPONENT_TRANSFORM));
        transform->position = position;
        return entity;
    }
    static glm::vec3 position_of(Entity* entity) { return entity->get_transform()->position; }
    // One frame of the entity's action queue, with the clock moved on by the same time.
    static void step(Entity* entity, uint32_t ms, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            s_now += ms;
            entity->get_executors().update(ms);
        }
    }

    // The controller's case VM: a load of a folder without an entry script makes it (and fails).
    void load_vm() {
        ARApplicationController::get_instance()->load_assets_with_path(dir.path() + "/none");
        vm = ARApplicationController::get_instance()->get_case_vm();
        ASSERT_NE(vm, nullptr);
    }
    lua_State* state() const { return vm->get_lua_executor()->get_state(); }
    bool run(const std::string& code) { return vm->do_string(code); }
    std::string global(const char* expression) { return lua_eval(state(), expression); }
    int keep_function(const char* name) {
        lua_getglobal(state(), name);
        const int id = lua_ref_function(state(), -1);
        lua_pop(state(), 1);
        return id;
    }
    int handle(const char* name) { return vm->get_lua_handler()->register_handle(name); }

    TempDir dir;
    ARScriptVM* vm = nullptr;

private:
    static inline uint64_t s_now = 0;
};

}  // namespace ae::test
