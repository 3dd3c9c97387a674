// Node handlers as a case's script receives them, through the case VM the controller reaches.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <lua.hpp>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/ar_node.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// The controller's case VM: a load of a folder without an entry script makes it (and fails).
class NodeHandlersTest : public ::testing::Test {
protected:
    // Loading a folder that does not exist is enough to create the case VM; the assert stops the
    // test if the controller did not make one.
    void SetUp() override {
        ARApplicationController::get_instance()->load_assets_with_path(dir.path() + "/none");
        vm = ARApplicationController::get_instance()->get_case_vm();
        ASSERT_NE(vm, nullptr);
    }
    // Destroying the controller singleton drops its VM. The resource manager's base path is reset
    // because that manager outlives each test.
    void TearDown() override {
        ARApplicationController::destroy_instance();
        ResourceManager::get_instance()->set_base_path("");
    }

    lua_State* state() const { return vm->get_lua_executor()->get_state(); }
    bool run(const std::string& code) { return vm->do_string(code); }
    std::string global(const char* expression) { return lua_eval(state(), expression); }

    // Pushes the global, takes a reference id for the value on top of the stack, and pops it so
    // the Lua stack is balanced. The returned id is what the node's handler setters accept.
    int keep_function(const char* name) {
        lua_getglobal(state(), name);
        const int id = lua_ref_function(state(), -1);
        lua_pop(state(), 1);
        return id;
    }

    TempDir dir;
    ARScriptVM* vm = nullptr;
};

TEST_F(NodeHandlersTest, TheUpdateHandlerAndEvent100GetTheFramesPerSecond) {
    ASSERT_TRUE(run(R"(
        updates, events, strays = {}, {}, {}
        function on_update(n) updates[#updates + 1] = n end
        function on_event(n) events[#events + 1] = n end
        function on_stray(n) strays[#strays + 1] = n end
    )"));
    Entity entity("box");
    ARNode holder;
    ARNode* node = holder.node_for_entity(&entity);
    const int update = keep_function("on_update");
    node->set_update_handler(update);
    // Setting an interaction handler named update does not replace the update handler, so on_stray
    // is never called.
    node->set_interaction_event_handler("update", keep_function("on_stray"));
    EXPECT_EQ(node->get_interaction_event_handler("update"), update) << "only set_update_handler sets it";
    node->set_event_handler(k_entity_event_update, vm->get_lua_handler()->register_handle("on_event"));

    struct Case {
        float interval;
        const char* frames;
        const char* event;  // the entity's own step caps a frame at an hour and gives 0 for none
    };
    // Frames per second is 1 / interval, truncated: 1/0.0625 = 16, and 1/0.016666668 is just under
    // 60, giving 59. An interval of 0 gives INT_MAX to the update handler but 0 to the event.
    const Case cases[] = {{0.0625f, "16", "16"}, {0.016666668f, "59", "59"}, {0.0f, "2147483647", "0"}};
    int index = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        entity.update_components(c.interval);
        entity.update_script(c.interval);
        // Each pass appends one entry to both Lua tables, so the 1-based index names this case's
        // entry.
        const std::string at = "[" + std::to_string(index++) + "]";
        EXPECT_EQ(global(("updates" + at).c_str()), c.frames);
        EXPECT_EQ(global(("events" + at).c_str()), c.event) << "called with format %i";
    }
    EXPECT_EQ(global("#strays"), "0");
}

TEST_F(NodeHandlersTest, NoHandlerNoVmAndNoNodeCallNothing) {
    ASSERT_TRUE(run("calls = 0 function on_update(n) calls = calls + 1 end"));
    Entity entity("box");
    {
        ARNode holder;
        ARNode* node = holder.node_for_entity(&entity);
        entity.update_components(0.0625f);
        node->set_update_handler(keep_function("on_update"));
        entity.update_components(0.0625f);
    }
    EXPECT_FALSE(entity.has_update_callback()) << "the node took its callbacks with it";
    entity.update_components(0.0625f);
    EXPECT_EQ(global("calls"), "1");
}

}  // namespace
}  // namespace ae::test
