// Script nodes and hit tables as a case script sees them: the application's current scene in the
// case VM, with the world's test host standing in for the running engine.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>

#include "scene_script_fixture.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/input/ray_caster.h"
#include "engine/system/world/world_test_host.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"
#include "support/box_mesh.h"

namespace ae::test {
namespace {

using SceneNodeBindings = SceneScriptTest;

// The script sets handlers for three event names, but only "click" is expected to keep a callback
// id; "tap", though given the same function, reads back -1.
TEST_F(SceneNodeBindings, AScriptKeepsClickHandlersOnNodes) {
    add_box("box", {0, 0, 0});
    LogCapture log;
    ASSERT_TRUE(run(R"(
        function on_click() end
        node = scene:node_with_name("box")
        node:set_interaction_event_handler("click", on_click)
        node:set_interaction_event_handler("tap", on_click)
        node:set_interaction_event_handler("long_press", 42)
        missing = scene:node_with_name("ghost")
        same = scene:node_with_name("box") == node
    )"));
    // The id from get_interaction_event_handler is turned back into a Lua function here, so the
    // check compares functions by identity rather than by the number.
    ARNode* node = scene->node_with_name("box");
    const int click = node->get_interaction_event_handler("click");
    ASSERT_GE(click, 0);
    push_lua_ref_function(state(), click);
    lua_setglobal(state(), "kept");
    EXPECT_EQ(global("kept == on_click"), "true") << "the id names the script's own function";
    // Expected to read -1 even though the script passed on_click, exactly as it did for "click".
    EXPECT_EQ(node->get_interaction_event_handler("tap"), -1);
    EXPECT_EQ(node->get_interaction_event_handler("long_press"), -1) << "a value that is no function switches it off";
    // A name that matches no node gives the script nil rather than an error, and only the log
    // records the miss.
    EXPECT_EQ(global("missing"), "nil");
    EXPECT_TRUE(log.contains("could not find a node named:ghost"));
    // Two lookups of the same name compare equal under Lua's ==, so scripts can test node identity
    // directly.
    EXPECT_EQ(global("same"), "true");
}

// Two boxes of half extent 50, A at the origin and B 500 units further along -z; the two hit
// distances differ by that gap (1986 - 1486 = 500).
TEST_F(SceneNodeBindings, HitQueriesAnswerTables) {
    add_box("A", {0, 0, 0});
    add_box("B", {0, 0, -500});
    RayCaster caster(scene);
    // Pushed under the registered type name "ae::RayCaster" so the script can call the caster's
    // bound methods on it.
    tolua_pushusertype(state(), &caster, "ae::RayCaster");
    lua_setglobal(state(), "caster");
    LogCapture log;
    ASSERT_TRUE(run(R"(
        local centre = caster:ray_from_screen(ae.ARVec2(360, 640))
        local corner = caster:ray_from_screen(ae.ARVec2(0, 0))
        miss = caster:get_hit_result(corner, "first_hit")
        first = caster:get_hit_result(centre, "first_hit")
        all = caster:get_hit_result(centre, "all_hit")
        wrong_case = caster:get_hit_result(centre, "First_hit")
        prefix = caster:get_hit_result(centre, "first")
        hud = caster:get_hud_hit_result(caster:hud_ray_from_screen(ae.ARVec2(360, 640)), "all_hit")
        function size(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end
        not_a_ray = caster:get_hit_result("ray", "all_hit")
    )"));
    // A string in place of a Ray makes the call return nil and log a tolua-style argument error;
    // the script goes on running.
    EXPECT_EQ(global("not_a_ray"), "nil");
    EXPECT_TRUE(log.contains("error in function 'get_hit_result'.'|argument type:const ae::Ray|argument #2|"))
        << "reported as the generated bindings report";
    EXPECT_EQ(global("miss.type"), "first_hit");
    // size() counts with pairs because each result table starts at key 0, which Lua's # operator
    // ignores.
    EXPECT_EQ(global("size(miss.result)"), "0");
    EXPECT_EQ(global("size(first.result)"), "1");
    EXPECT_EQ(global("first.result[0].node == scene:node_with_name('A')"), "true");
    EXPECT_EQ(global("first.result[0].distance"), "1486");
    EXPECT_EQ(global("all.type"), "all_hit");
    EXPECT_EQ(global("size(all.result)"), "2");
    EXPECT_EQ(global("all.result[1].node == scene:node_with_name('B')"), "true");
    EXPECT_EQ(global("all.result[1].distance"), "1986");
    // The query type must match exactly: a different case or a bare prefix is echoed back as the
    // type, with an empty result.
    EXPECT_EQ(global("wrong_case.type .. size(wrong_case.result)"), "First_hit0");
    EXPECT_EQ(global("prefix.type .. size(prefix.result)"), "first0");
    EXPECT_EQ(global("size(hud.result)"), "0") << "no HUD entity to hit";
}

// The constructor keeps (0,0,2) unnormalised, set_direction normalises (0,3,4) to (0,0.6,0.8)
// since its length is 5, and a default Ray points along +z.
TEST_F(SceneNodeBindings, RaysFromScripts) {
    ASSERT_TRUE(run(R"(
        local ray = ae.Ray(ae.ARVec3(0, 0, 0), ae.ARVec3(0, 0, 2))
        kept = ray:direction():to_string()
        ray:set_direction(ae.ARVec3(0, 3, 4))
        normalised = ray:direction():to_string()
        ray:set_origin(ae.ARVec3(1, 2, 3))
        origin = ray:origin():to_string()
        default_direction = ae.Ray():direction():to_string()
    )"));
    // Expected strings come from to_string on vectors built in the same VM, so number formatting
    // matches on both sides.
    EXPECT_EQ(global("kept"), lua_eval(state(), "ae.ARVec3(0, 0, 2):to_string()"));
    EXPECT_EQ(global("normalised"), lua_eval(state(), "ae.ARVec3(0, 0.6, 0.8):to_string()"));
    EXPECT_EQ(global("origin"), lua_eval(state(), "ae.ARVec3(1, 2, 3):to_string()"));
    EXPECT_EQ(global("default_direction"), lua_eval(state(), "ae.ARVec3(0, 0, 1):to_string()"));
}

}  // namespace
}  // namespace ae::test
