// The world reaches the running engine and the case's script VM through the host the runtime
// installs: an entity's per-frame handler calls the case script with the frame's milliseconds.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/system/world/world_host.h"
#include "engine/warpper/ar_scene.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "support/gl_test_support.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace {

// Fixture for tests that load a case directory written into `dir`. TearDown destroys the shared
// application controller before the render context is torn down, so the next test loads its case
// into a new controller.
class EngineWorldHostTest : public ae::test::RenderContextTest {
protected:
    void TearDown() override {
        ae::ARApplicationController::destroy_instance();
        RenderContextTest::TearDown();
    }
    ae::test::TempDir dir;
};

TEST_F(EngineWorldHostTest, AnEntitysFrameHandlerCallsTheCaseScriptWithTheFramesMilliseconds) {
    ae::Entity early("early");
    ae::test::LogCapture log;
    // Before any case is loaded, add_component gives back nullptr.
    EXPECT_EQ(early.add_component(ae::COMPONENT_TRANSFORM), nullptr) << "no engine has started yet";

    // The case script adds an application and defines on_frame, which stores its argument in the
    // global frame_ms; lua_eval reads that global back as text.
    dir.write_file("case/default.lua",
                   "app = ae.ARApplicationController:shared_instance():add_application_with_name('fixture')\n"
                   "function on_frame(ms) frame_ms = ms end\n");
    bool destroyed = false;
    // Loads the case at 64x64. The controller's Lua handler afterwards holds the VM that ran
    // default.lua.
    ae::ar_application_load_case(dir.path() + "/case", nullptr, 64, 64, &destroyed);
    ae::LuaHandler* handler = ae::ARApplicationController::shared_instance()->get_lua_handler();
    ASSERT_NE(handler, nullptr);

    ae::Entity entity("e");
    // register_handle turns the global name "on_frame" into a handle, and the entity calls it on
    // its update event.
    entity.set_event_handler(ae::k_entity_event_update, handler->register_handle("on_frame"));
    // The argument is a rate. The handler receives its reciprocal in whole milliseconds, so 1/33
    // gives 33.
    entity.update_script(1.0f / 33);
    EXPECT_EQ(ae::test::lua_eval(handler->get_lua_state(), "frame_ms"), "33");
    // Here the single-precision round trip of 1/7 loses a millisecond, so the script sees 6 rather
    // than 7.
    entity.update_script(1.0f / 7);
    EXPECT_EQ(ae::test::lua_eval(handler->get_lua_state(), "frame_ms"), "6");
}

// Physics calls kept functions of the case script: a body's entry count, and a collision report
// as handler(name, other_name, points, other_points, count) with the point lists as tables (keyed
// from 0, as every list the engine hands to scripts).
TEST_F(EngineWorldHostTest, PhysicsReachesKeptFunctionsOfTheCaseScript) {
    // An empty node list lets the scene load with no nodes, so the only physics world is the one
    // the test creates.
    dir.write_file("case/scene.json", R"({"nodeList": []})");
    // size counts entries with pairs, so it also counts a key of 0. on_contact joins the two
    // names, the count, both sizes, the x of mine[1] and the y of theirs[0].
    dir.write_file("case/default.lua",
                   "app = ae.ARApplicationController:shared_instance():add_application_with_name('fixture')\n"
                   "app:add_scene_from_json('scene.json', 'main')\n"
                   "function on_added(n) added = n end\n"
                   "function size(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end\n"
                   "function on_contact(name, other, mine, theirs, n)\n"
                   "  got = table.concat({name, other, n, size(mine), size(theirs), mine[1].x, theirs[0].y}, ',')\n"
                   "end\n");
    bool destroyed = false;
    ae::ar_application_load_case(dir.path() + "/case", nullptr, 64, 64, &destroyed);
    ae::LuaHandler* handler = ae::ARApplicationController::shared_instance()->get_lua_handler();
    ASSERT_NE(handler, nullptr);
    lua_State* state = handler->get_lua_state();
    // Pushes the named global and asks the engine for a reference number to it. It then pops the
    // pushed copy, so the Lua stack is the same before and after.
    auto keep = [state](const char* global) {
        lua_getglobal(state, global);
        const int number = ae::lua_ref_function(state, -1);
        lua_pop(state, 1);
        return number;
    };
    ae::WorldHost* host = ae::get_world_host();
    EXPECT_EQ(host->get_current_physics_world(), nullptr) << "the scene has no world yet";
    ae::ARScene* scene = ae::get_current_ar_scene();
    ASSERT_NE(scene, nullptr);
    scene->create_physics_world(ae::ARVec3(0.0f, -9.8f, 0.0f));
    // The host returns a shared pointer to the same world the scene holds.
    EXPECT_EQ(host->get_current_physics_world().get(), scene->get_physics_world());

    // Calls on_added through its reference with 2, so the script global `added` becomes "2".
    host->invoke_kept_function(keep("on_added"), 2);
    EXPECT_EQ(ae::test::lua_eval(state, "added"), "2");

    ae::ArrayData mine("vec3");
    mine.push_vec3(ae::ARVec3(1, 2, 3));
    mine.push_vec3(ae::ARVec3(4, 5, 6));
    ae::ArrayData theirs("vec3");
    theirs.push_vec3(ae::ARVec3(7, 8, 9));
    // Zero-keyed tables give mine two entries (keys 0 and 1) and theirs one. So mine[1].x is 4
    // from (4,5,6), theirs[0].y is 8 from (7,8,9), and the sizes are 2 and 1:
    // "box,ground,1,2,1,4,8".
    host->invoke_collision_handler(keep("on_contact"), "box", "ground", mine, theirs, 1);
    EXPECT_EQ(ae::test::lua_eval(state, "got"), "box,ground,1,2,1,4,8");
}

}  // namespace
