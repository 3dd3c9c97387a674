// The scene module as case scripts meet it: its class tables, the shared calling conventions, the
// scene and node functions, the records, geometry and containers, and scripts that keep objects
// past their life or hand in hostile values.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/system/world/component_type.h"
#include "engine/system/world/transform_component.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/live_wrappers.h"
#include "scene_script_fixture.h"
#include "script_state.h"

// Entry points of the two Lua modules, which the tests call directly: a bare state gets only the
// scene module, and the standalone state below opens both.
int luaopen_ae_core(lua_State* state);
int luaopen_scene(lua_State* state);

namespace ae::test {
namespace {

// Lua helpers the cases below share: a call's result count and first result, vectors as text.
constexpr const char* kHelpers = R"(
    function pack(...) return select('#', ...), (...) end
    function v3(v) return string.format('%g,%g,%g', v.x, v.y, v.z) end
    function f17(x) return string.format('%.17g', x) end
)";

// "box" with the child "lid" and a "ground", each a box mesh, in the current scene, and their
// nodes as the globals box, lid and ground.
class SceneModule : public SceneScriptTest {
protected:
    // Each box gets a transform component so the rotation tests can reach get_transform() through
    // the node's entity. The ASSERTs stop a test before its body runs if the helpers or the
    // globals fail to load. Lid is parented under box from the script, so the graph, removal and
    // cut-off tests all start from box holding lid.
    void SetUp() override {
        SceneScriptTest::SetUp();
        // Ground sits at y = -100; with a half extent of 50, its corners span y -50 to -150, which
        // the corner checks below rely on.
        for (Entity* entity : {add_box("box", {0, 0, 0}), add_box("lid", {0, 60, 0}), add_box("ground", {0, -100, 0})})
            entity->add_component(COMPONENT_TRANSFORM);
        ASSERT_TRUE(run(kHelpers));
        ASSERT_TRUE(run("box = scene:node_with_name('box')\n"
                        "lid = scene:node_with_name('lid')\n"
                        "ground = scene:node_with_name('ground')\n"
                        "box:add_sub_node(lid)"));
    }

    // Looks the node up through the C++ scene, not through Lua; callers dereference the result
    // without a null check, so the name must exist.
    ARNode* node(const char* name) { return scene->node_with_name(name); }

    // Runs `call` (a Lua expression) and answers its result count and first result as text.
    std::string outcome(const std::string& call) {
        // Packing the call turns a call that returns nothing into "0:nil". A script that fails to
        // run returns a sentinel no case expects, so it cannot pass by accident.
        if (!run("n, first = pack(" + call + ")")) return "<did not run>";
        return global("n") + ":" + global("tostring(first)");
    }

    // The "Lua error::" prefix means only text reported through the script error path matches, not
    // any log line that happens to contain the words.
    static bool logged(const LogCapture& log, const std::string& text) { return log.contains("Lua error::" + text); }
};

// Scene and node functions live in separate class tables: the scene has no set_position and a node
// has no get_root_node. Both still reach get_property_int.
TEST_F(SceneModule, ClassTablesHoldTheirFunctions) {
    EXPECT_EQ(global("scene.set_position"), "nil");
    EXPECT_EQ(global("type(ae.ARNode.set_position)"), "function");
    EXPECT_EQ(global("type(box.get_property_int)"), "function");
    EXPECT_EQ(global("type(scene.get_property_int)"), "function");
    EXPECT_EQ(global("box.get_root_node"), "nil");
    EXPECT_EQ(global("type(ae.ARScene.node_with_name)"), "function");
    EXPECT_EQ(global("type(ae.TranslateMotionParam.new)"), "function");
    EXPECT_EQ(global("type(ae.OBB.new)"), "function");
    EXPECT_EQ(global("type(std.vector_ae__ARVec3_.push_back)"), "function");
    EXPECT_EQ(global("type(ae.ARNode.play_rigid_anim)"), "function");
    EXPECT_EQ(global("type(ae.Entity.add_component)"), "function");
    EXPECT_EQ(global("type(ae.BaseComponent.get_entity)"), "function");
    EXPECT_EQ(global("ae.Entity.new"), "nil") << "the world owns entities";
    EXPECT_EQ(global("ae.BaseComponent.new"), "nil") << "entities own their components";

    // The loadable form opens the module in a bare state too.
    lua_State* bare = luaL_newstate();
    luaL_openlibs(bare);
    // A return of 1 means the opener leaves one value on the stack.
    EXPECT_EQ(luaopen_scene(bare), 1);
    // Opening only the scene module is enough to create both the std container tables and
    // ae.ARNode.
    EXPECT_EQ(lua_eval(bare, "type(std.vector_int_) .. type(ae.ARNode)"), "tabletable");
    lua_close(bare);
}

// Binding errors are logged, not raised, so each call still runs and its result count can be
// checked. Arguments are numbered with self as #1. In scene:set_event_handler(1, {}), the table is
// #3 and is refused because a number is expected there.
TEST_F(SceneModule, ConventionsOfEveryBinding) {
    struct Case {
        const char* call;
        const char* outcome;  // result count : first result
        const char* log;      // the error text, empty for none
    };
    // A missing name gives two results, nil and the name asked for. A nil self given to the static
    // form gives one nil result, while a refused argument gives none.
    const std::vector<Case> cases = {
        {"scene:set_event_handler(1, {})", "0:nil",
         "#ferror in function '#ferror in function 'set_event_handler'.'|argument type:number|argument #3|\n"},
        {"ae.ARScene.get_root_node(nil)", "1:nil", "#ferror in function 'invalid 'self' in function 'get_root_node''"},
        {"scene:get_root_node(1)", "0:nil", "'get_root_node'.'|argument type:[no object]|argument #2|"},
        {"scene:set_update_handler(nil)", "0:nil", "'set_update_handler'.'|argument type:value|argument #2|"},
        {"scene:set_visible('x')", "0:nil", "'set_visible'.'|argument type:boolean|argument #2|"},
        {"box:set_update_handler(nil)", "0:nil", "'set_update_handler'.'|argument type:value|argument #2|"},
        {"ae.ARNode.set_position(scene, 1, 2, 3)", "0:nil", "|argument type:ae::ARNode|argument #1|"},
        // Fitting no form of an overload reports the earliest one.
        {"ae.Plane:new(1)", "0:nil", "'new'.'|argument type:[no object]|argument #2|"},
        {"ae.Ray.intersects(ae.Ray(), 5)", "0:nil", "'intersects'.'|argument type:const ae::Plane|argument #2|"},
        {"box:delete()", "0:nil", "delete refused: this ae::ARNode is not owned by the script"},
        {"scene:node_with_name('nope')", "2:nil", "could not find a node named:nope"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy a
        // later one.
        LogCapture log;
        EXPECT_EQ(outcome(c.call), c.outcome) << c.call;
        EXPECT_TRUE(log.contains(c.log)) << c.call;
    }
    // Nothing above changed the box or the scene's visibility.
    EXPECT_EQ(global("box:get_name()"), "box");
    // The scene starts hidden here, and none of the refused calls above made it visible.
    EXPECT_EQ(global("scene:get_visible()"), "false");
    // nil is accepted where 'x' was refused and acts as false, so the scene ends hidden again.
    ASSERT_TRUE(run("scene:set_visible(true) scene:set_visible(nil)"));
    EXPECT_FALSE(scene->is_visible());
}

// A node lives in the table of live wrappers with its media and animation controllers.
constexpr int kWrappersPerNode = 3;

// Objects made with call syntax belong to the garbage collector and leave no wrappers. Objects
// made with new survive collection until deleted. Two collections are run so that objects with
// finalizers are both finalized and freed.
TEST_F(SceneModule, CollectedAndDeletedObjects) {
    const int live = live_wrapper_count();
    ASSERT_TRUE(run("do local passing = ae.ARNode() end collectgarbage() collectgarbage()"));
    EXPECT_EQ(live_wrapper_count(), live);
    ASSERT_TRUE(run("kept = ae.ARNode:new() collectgarbage() collectgarbage()"));
    EXPECT_EQ(live_wrapper_count(), live + kWrappersPerNode);
    // A node made by the script is an empty node, so set_position leaves its position at zero.
    EXPECT_EQ(global("kept:get_position()"), "0.000000,0.000000,0.000000");
    ASSERT_TRUE(run("kept:set_position(1, 2, 3)"));
    EXPECT_EQ(global("kept:get_position()"), "0.000000,0.000000,0.000000");
    EXPECT_EQ(global("kept:is_empty_node()"), "true");
    // Deleting the node releases all three of its wrappers at once.
    ASSERT_TRUE(run("kept:delete()"));
    EXPECT_EQ(live_wrapper_count(), live);
    ASSERT_TRUE(run("do local passing = ae.ARScene() end collectgarbage() collectgarbage()"));
    EXPECT_EQ(live_wrapper_count(), live);
    // A scene brings wrappers of its own beside itself.
    ASSERT_TRUE(run("kept_scene = ae.ARScene:new() collectgarbage() collectgarbage()"));
    // The exact number of wrappers a scene brings is not pinned down, only that there are some.
    EXPECT_GT(live_wrapper_count(), live);
    ASSERT_TRUE(run("kept_scene:delete()"));
    EXPECT_EQ(live_wrapper_count(), live);
    LogCapture log;
    // After delete, a call on the kept userdata logs an invalid self and returns one userdata
    // value. Only the prefix of its tostring is compared, since the rest varies from run to run.
    EXPECT_EQ(outcome("kept:get_name()").substr(0, 11), "1:userdata:");
    EXPECT_TRUE(logged(log, "#ferror in function 'invalid 'self' in function 'get_name''"));
}

// What a script made with `new` and never deleted goes with its state; what it deleted is not
// freed twice.
TEST(SceneModuleState, ClosingFreesWhatTheScriptNeverDeleted) {
    const int live = live_wrapper_count();
    {
        // The opener returns the sum of the values both modules push.
        ScriptState lua{[](lua_State* state) { return luaopen_ae_core(state) + luaopen_scene(state); }};
        // run answers an empty string on success. Gone is deleted before the state closes, and the
        // vector and the record are left for closing to free.
        ASSERT_EQ(lua.run("kept = ae.ARNode:new() gone = ae.ARNode:new() gone:delete()\n"
                          "vectors = std.vector_ae__ARVec3_:new() vectors:push_back(ae.ARVec3(1, 2, 3))\n"
                          "record = ae.TranslateMotionParam:new() record._src_xyz = string.rep('x', 100)"),
                  "");
        // Only kept's three wrappers remain live; the vector and the record add none.
        EXPECT_EQ(live_wrapper_count(), live + kWrappersPerNode);
    }
    EXPECT_EQ(live_wrapper_count(), live);
}

TEST_F(SceneModule, KeyValueFunctionsReachTheObjectItself) {
    // The KVC base sits at the start of the scene object, so a key-value binding given the scene
    // userdata reaches the same address.
    EXPECT_EQ(static_cast<const void*>(static_cast<KVC*>(scene)), static_cast<const void*>(scene));
    // The 'visible' key goes to the scene's own visibility flag.
    ASSERT_TRUE(run("scene:set_property_bool('visible', true)"));
    EXPECT_TRUE(scene->is_visible());
}

TEST_F(SceneModule, SceneFunctions) {
    EXPECT_EQ(outcome("scene:node_with_name('nope')"), "2:nil");
    // The second result of a failed lookup is the name that was asked for.
    EXPECT_EQ(global("select(2, scene:node_with_name('nope'))"), "nope");
    EXPECT_EQ(global("scene:node_with_name('box') == box"), "true");
    // The number 5 counts as true; nil, two lines down, counts as false.
    ASSERT_TRUE(run("scene:set_user_interaction_config('enable_touch_zone', 5)"));
    EXPECT_EQ(global("scene:get_enable_touch_zone()"), "true");
    ASSERT_TRUE(run("scene:set_enable_touch_zone(nil)"));
    EXPECT_EQ(global("scene:get_enable_touch_zone()"), "false");
    // A missing name gives two results whose first is an empty node, not nil. Comparing against a
    // second call's tostring shows both calls hand back the same userdata.
    EXPECT_EQ(outcome("scene:get_node_by_name('nope')"), "2:" + global("tostring(scene:get_node_by_name('nope'))"));
    EXPECT_EQ(global("scene:get_node_by_name('nope'):is_empty_node()"), "true");
    EXPECT_EQ(global("scene:get_node_by_name('box') == box"), "true");
    // Lid is under box, which is under the root, so the root is lid's grandparent.
    EXPECT_EQ(global("scene:get_root_node() == lid:parent_node():parent_node()"), "true");
    {
        LogCapture log;
        // A name already in the scene is refused with one nil result, and so is an argument that
        // is not a table.
        EXPECT_EQ(outcome("scene:create_empty_node({name = 'box'})"), "1:nil");
        EXPECT_TRUE(log.contains("create_empty_node failed!!!scene has a node named: box"));
        EXPECT_EQ(outcome("scene:create_empty_node(5)"), "1:nil");
        EXPECT_TRUE(log.contains("lua_table_to_mapdata"));
    }
    EXPECT_EQ(global("scene:create_empty_node({name = 'fresh'}):get_name()"), "fresh");
    // The results after the first are the source name and the clone's name.
    EXPECT_EQ(global("table.concat({select(2, scene:clone_node('ground', 'ground2'))}, ',')"), "ground,ground2");
    EXPECT_EQ(global("scene:switch_camera_by_name('other', true)"), "other");
    EXPECT_EQ(global("scene:get_active_camera() ~= nil"), "true");
    EXPECT_EQ(global("type(scene:get_camera_pitch_angle())"), "number");
    ASSERT_TRUE(run("scene:set_if_imu_relay_ctrl_when_track_lost(true)"));
    EXPECT_TRUE(scene->get_imu_relay_ctrl_when_track_lost());
    EXPECT_EQ(global("scene:get_input_controller() ~= nil"), "true");
}

TEST_F(SceneModule, NodeGraphAndHandlers) {
    EXPECT_EQ(global("lid:parent_node() == box"), "true");
    EXPECT_EQ(global("box:sub_node_with_name('lid') == lid"), "true");
    EXPECT_EQ(global("box:get_sub_node_by_name('nope'):is_empty_node()"), "true");
    // Every missing child name answers the same empty node.
    EXPECT_EQ(global("box:get_sub_node_by_name('nope') == box:get_sub_node_by_name('other')"), "true");
    // A box mesh has a half extent of 50 on each axis.
    EXPECT_EQ(global("v3(ground:get_bounding_box():half_extent())"), "50,50,50");
    // Ground's center is (0, -100, 0), so _p4 is the corner at +x, top and +z, and _p7 is the
    // minimum corner.
    EXPECT_EQ(global("v3(ground:get_corners()._p4)"), "50,-50,50");
    EXPECT_EQ(global("v3(ground:get_corners()._p7)"), "-50,-150,-50");

    // A number and a builtin function are both given as handlers; afterwards the node reports -1
    // for both events.
    ASSERT_TRUE(run("box:set_interaction_event_handler('click', 5)\n"
                    "box:set_interaction_event_handler('update', print)"));
    EXPECT_EQ(node("box")->get_interaction_event_handler("click"), -1);
    EXPECT_EQ(node("box")->get_interaction_event_handler("update"), -1);
}

TEST_F(SceneModule, NodeTransforms) {
    const auto rotation = [&](const char* name) { return node(name)->get_entity()->get_transform()->get_rotation(); };
    // The axis is used as given, not normalized, and the angle is in degrees. Half of 90 is 45, so
    // y = 2·sin 45° ≈ 1.4142135 and w = cos 45° ≈ 0.70710677.
    ASSERT_TRUE(run("box:set_rotation(0, 2, 0, 90)"));
    const glm::quat turned = rotation("box");
    EXPECT_FLOAT_EQ(turned.y, 1.4142135f);
    EXPECT_FLOAT_EQ(turned.w, 0.70710677f);
    EXPECT_EQ(turned.x, 0.0f);
    // Exact equality shows that an angle this small gives exactly the identity quaternion, not a
    // near-identity one.
    ASSERT_TRUE(run("box:set_rotation_by_xyz(0.00000005, 0, 0)"));
    EXPECT_EQ(rotation("box"), glm::quat(1, 0, 0, 0));

    // The world rotation comes back as "x,y,z" text, so it is split with a pattern and compared
    // within a tolerance.
    ASSERT_TRUE(run("ground:set_world_rotation(0, 30, 0)\n"
                    "x, y, z = ground:get_world_rotation():match('([^,]+),([^,]+),([^,]+)')"));
    EXPECT_NEAR(std::stod(global("y")), 30.0, 1e-4);
    EXPECT_NEAR(std::stod(global("x")), 0.0, 1e-4);
    EXPECT_NEAR(std::stod(global("z")), 0.0, 1e-4);

    ASSERT_TRUE(run("box:set_position(1, 2.5, 0)"));
    // Positions are printed with six decimals.
    EXPECT_EQ(global("box:get_position()"), "1.000000,2.500000,0.000000");

    // Flag 4 keeps the child's world rotation as the parent turns; 3 and 7 change nothing.
    ASSERT_TRUE(run("box:set_rotation_by_xyz(0, 0, 0) lid:set_flag(3, true) lid:set_flag(7, true)\n"
                    "lid:set_flag(4, true) before = lid:get_world_rotation()\n"
                    "box:set_rotation_by_xyz(0, 45, 0) after = lid:get_world_rotation()"));
    // With flag 4 set, turning box by 45° leaves lid's world rotation where it was.
    EXPECT_EQ(global("before"), global("after"));
    // Setting flags 3 and 7 did not hide lid.
    EXPECT_TRUE(node("lid")->get_visible());
}

// Record fields convert on assignment. A float field returns 0.1 as 0.10000000149011612, an
// integer field cuts -2.9 to -2, the string '250' is taken as a number, and a refused table leaves
// the default 1000. A ray from z = -5 along +z meets the unit box at distance 4, and one offset to
// x = 3 misses with -1. The plane follows n·p + d = 0, so a ray with direction (0,0,-2) reaches
// the plane with distance 5 at t = -5 / -2 = 2.5. Merging (0..1) with (2..3, -1..0.5, 0..4) spans
// (0,-1,0) to (3,1,4). Boxes that only touch count as intersecting. Plane:normal returns a copy,
// while an OBB point reads back as a live reference. Integer vectors cut 3.9 to 3. push_back(nil)
// on a string vector still adds an element, so 12 sits at index 1. Out-of-range writes are refused
// and out-of-range reads answer nil.
TEST_F(SceneModule, RecordsGeometryAndContainers) {
    struct Case {
        const char* expression;
        const char* value;
    };
    const std::vector<Case> cases = {
        // Motion records.
        {"(function() local c = ae.ActionPriorityConfig() return c.forward_logic .. ',' .. c.backward_logic end)()", "0,0"},
        {"(function() local r = ae.RotateMotionParam() r._target_degree = 0.1 return f17(r._target_degree) end)()",
         "0.10000000149011612"},
        {"(function() local t = ae.TranslateMotionParam() t._delay = -2.9 t._duration = '250' return t._delay .. ',' "
         ".. t._duration .. ',' .. t._src_xyz end)()",
         "-2,250,0,0,0"},
        {"(function() local t = ae.TranslateMotionParam() t._duration = {} return t._duration end)()", "1000"},
        {"(function() local s = ae.ScaleMotionParam() s._src_xyz = 1.5 return s._src_xyz end)()", "1.5"},
        {"(function() local a = ae.AnimationParam:new() local t = a._speed .. ',' .. a._repeat_count .. ',' .. "
         "a._start .. ',' .. a._end .. ',' .. a._name a:delete() return t end)()",
         "1,1,-1,-1,"},
        // Geometry.
        {"ae.Ray(ae.ARVec3(0, 0, -5), ae.ARVec3(0, 0, 1)):intersects(ae.BoundingBox(ae.ARVec3(-1, -1, -1), "
         "ae.ARVec3(1, 1, 1)))",
         "4"},
        {"ae.Ray(ae.ARVec3(3, 0, -5), ae.ARVec3(0, 0, 1)):intersects(ae.BoundingBox(ae.ARVec3(-1, -1, -1), "
         "ae.ARVec3(1, 1, 1)))",
         "-1"},
        {"ae.Ray(ae.ARVec3(0, 0, 0), ae.ARVec3(0, 0, -2)):intersects(ae.Plane(ae.ARVec3(0, 0, 1), 5))", "2.5"},
        {"(function() local p = ae.Plane(ae.ARVec3(0, 0, 1), ae.ARVec3(1, 0, 1), ae.ARVec3(0, 1, 1)) "
         "return v3(p:normal()) .. ',' .. p:distance() end)()",
         "0,0,1,-1"},
        {"(function() local p = ae.Plane() p:set_distance(2) p:set_normal(ae.ARVec3(3, 0, 4)) "
         "return v3(p:normal()) .. ',' .. p:distance() end)()",
         "0.6,0,0.8,2"},
        {"(function() local p = ae.Plane() local n = p:normal() n.x = 9 return v3(p:normal()) end)()", "0,1,0"},
        {"(function() local b = ae.BoundingBox(ae.ARVec3(0, 0, 0), ae.ARVec3(1, 1, 1)) "
         "b:merge(ae.BoundingBox(ae.ARVec3(2, -1, 0), ae.ARVec3(3, 0.5, 4))) return v3(b:center()) .. '/' .. "
         "v3(b:half_extent()) end)()",
         "1.5,0,2/1.5,1,2"},
        {"ae.BoundingBox(ae.ARVec3(0, 0, 0), ae.ARVec3(1, 1, 1)):intersects(ae.BoundingBox(ae.ARVec3(1, 0, 0), "
         "ae.ARVec3(2, 1, 1)))",
         "true"},
        {"(function() local o = ae.OBB() o._p3 = ae.ARVec3(1, 2, 3) o._p2 = 5 local p = o._p3 p.x = 7 "
         "return v3(o._p3) .. '/' .. v3(o._p2) end)()",
         "7,2,3/0,0,0"},
        // Containers.
        {"(function() local v = std.vector_int_() v:push_back(3.9) v:emplace_back(-3.9) return v[0] .. ',' .. v[1] .. "
         "',' .. v:size() end)()",
         "3,-3,2"},
        {"(function() local v = std.vector_float_() v:push_back(0.1) return f17(v[0]) end)()", "0.10000000149011612"},
        {"(function() local v = std.vector_std__string_() v:push_back(nil) v:push_back(12) v[0] = 'a' "
         "return v[0] .. ',' .. v[1] end)()",
         "a,12"},
        {"(function() local v = std.vector_ae__ARVec3_() v:push_back(ae.ARVec3(1, 2, 3)) v[0].x = 9 v:push_back(nil) "
         "v:push_back(4) v[0] = nil return v3(v[0]) .. ',' .. v:size() end)()",
         "1,2,3,1"},
        {"(function() local v = std.vector_int_:new() v:push_back(1) v[1] = 5 v[-1] = 5 local r = tostring(v[-1]) .. "
         "tostring(v[1]) .. v:size() v:delete() return r end)()",
         "nilnil1"},
    };
    // Each expression is evaluated as script text and compared as a string.
    for (const Case& c : cases) EXPECT_EQ(global(c.expression), c.value) << c.expression;
}

// Each refused value is only logged, so every run still succeeds. On an empty vector the allowed
// index range prints as 0..-1, because its upper end is size - 1.
TEST_F(SceneModule, RefusedValuesAreReported) {
    struct Case {
        const char* code;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"ae.TranslateMotionParam()._duration = {}",
         "#ferror in function '#vinvalid type in variable assignment.'|argument type:number|argument #2|\n"},
        {"ae.AnimationParam()._name = true", "#vinvalid type in variable assignment.'|argument type:string|argument #2|"},
        {"ae.OBB()._p1 = nil", "#vinvalid type in variable assignment.'|argument type:value|argument #2|"},
        {"std.vector_ae__ARVec3_()[0] = nil", "'.seti'.'|argument type:value|argument #3|"},
        {"std.vector_ae__ARVec3_():push_back(4)", "'push_back'.'|argument type:ae::ARVec3|argument #2|"},
        {"std.vector_int_():size(1)", "'size'.'|argument type:[no object]|argument #2|"},
        {"std.vector_int_.new()", "'new'.'|argument type:std::vector<int>|argument #1|"},
        {"local v = std.vector_int_() v[2^31 - 1] = 1", "container index 2147483647 outside 0..-1"},
        {"local x = std.vector_float_()[-1]", "container index -1 outside 0..-1"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ASSERT_TRUE(run(c.code)) << c.code;
        EXPECT_TRUE(log.contains(c.log)) << c.code;
    }
}

TEST_F(SceneModule, ContainersStopGrowingAtTheirCap) {
    LogCapture log;
    // The cap is 2^20 = 1048576 elements, so the last two of the 2^20 + 2 pushes are refused.
    ASSERT_TRUE(run("v = std.vector_int_() for i = 1, 2^20 + 2 do v:push_back(i) end"));
    EXPECT_EQ(global("v:size()"), std::to_string(1 << 20));
    // Each refused push logs its own line.
    EXPECT_EQ(log.matching("container full").size(), 2u);
}

TEST_F(SceneModule, HostileScripts) {
    LogCapture log;
    // A node may not become its own child or its descendant's.
    ASSERT_TRUE(run("above = box:parent_node() box:add_sub_node(box) lid:add_sub_node(box)"));
    EXPECT_EQ(global("box:parent_node() == above"), "true");
    EXPECT_EQ(global("lid:parent_node() == box"), "true");
    // Text that is not a number, values beyond float range, and empty or non-numeric fields. The
    // test only requires each run to finish.
    for (const char* value : {"nan", "1e40", "-1e40", ",,,", "a,b"}) {
        ASSERT_TRUE(run(std::string("box:set_particle_system_property('emission_rate', '") + value + "')\n" +
                        "box:set_particle_system_property('particle_size', '" + value + "')\n" +
                        "box:set_material_vector_property('offsetRepeat', '" + value + "')"))
            << value;
    }
    // A property string with a million comma-separated fields.
    ASSERT_TRUE(run("box:set_particle_system_property('particle_color_end', string.rep('1,', 1e6))"));
    // NaN, and values like 1e40 and 1e39 that lie beyond the largest float, about 3.4e38.
    ASSERT_TRUE(run("box:set_position(0/0, 1e40, -1e40) box:set_scale(1e39, 0, 0/0)"));
}

// A node removed by name stays usable (and empty) until the next frame lets go of its wrapper;
// from then on the script's node is cut off.
TEST_F(SceneModule, NodesKeptAfterTheirRemoval) {
    ASSERT_TRUE(run("scene:remove_node_by_name('box')"));
    // Removing box empties its child lid too.
    EXPECT_EQ(global("box:is_empty_node()"), "true");
    EXPECT_EQ(global("lid:is_empty_node()"), "true");
    // Lets go of the removed nodes' wrappers, as a new frame would.
    scene->flush_pending_removals();
    LogCapture log;
    // A call through the cut-off wrapper logs an invalid self, yet still answers one result.
    EXPECT_EQ(outcome("box:set_position(1, 2, 3)"), "1:3");
    EXPECT_EQ(outcome("lid:get_name()").substr(0, 11), "1:userdata:");
    // Passed as an argument, the cut-off node is refused by type, and ground is left unchanged.
    EXPECT_EQ(outcome("ground:add_sub_node(box)"), "0:nil");
    EXPECT_TRUE(logged(log, "#ferror in function 'invalid 'self' in function 'set_position''"));
    EXPECT_TRUE(logged(log, "#ferror in function '#ferror in function 'add_sub_node'.'|argument type:ae::ARNode|argument #2|\n"));
    // The removed name no longer resolves to a node.
    EXPECT_EQ(global("scene:node_with_name('box')"), "nil");
    EXPECT_EQ(global("ground:get_name()"), "ground");
}

TEST_F(SceneModule, ObjectsKeptPastTheirLifeAreCutOff) {
    // A second scene whose nodes the script keeps after the scene (and every node it owns) is gone.
    auto doomed = std::make_unique<ARScene>();
    // The second scene holds a single entity named "crate".
    doomed->add_entity(new Entity("crate"));
    // The scene pointer goes to the script as userdata under the global doomed.
    tolua_pushusertype(state(), doomed.get(), "ae::ARScene");
    lua_setglobal(state(), "doomed");
    // Spare is a node made by call syntax and kept alive by its global.
    ASSERT_TRUE(run("crate = doomed:node_with_name('crate')\n"
                    "spare = ae.ARNode()"));
    // Crate is confirmed reachable before the scene is destroyed, so later failures come from the
    // destruction.
    ASSERT_EQ(global("crate:get_name()"), "crate");
    // Destroys the scene while the script still holds both doomed and crate.
    doomed.reset();

    struct Case {
        const char* call;
        const char* outcome;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"crate:set_position(1, 2, 3)", "1:3", "#ferror in function 'invalid 'self' in function 'set_position''"},
        {"crate:is_empty_node()", "1:userdata", "#ferror in function 'invalid 'self' in function 'is_empty_node''"},
        {"doomed:get_visible()", "1:userdata", "#ferror in function 'invalid 'self' in function 'get_visible''"},
        {"doomed:node_with_name('crate')", "1:crate", "#ferror in function 'invalid 'self' in function 'node_with_name''"},
        {"spare:add_sub_node(crate)", "0:nil",
         "#ferror in function '#ferror in function 'add_sub_node'.'|argument type:ae::ARNode|argument #2|\n"},
        {"box:pin_to_node(crate, ae.ARVec3(), ae.ARVec3())", "0:nil",
         "#ferror in function '#ferror in function 'pin_to_node'.'|argument type:ae::ARNode|argument #2|\n"},
    };
    // Each case runs twice: the first call cuts the userdata off, the second meets it cut off.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            LogCapture log;
            // Only the start of the outcome is compared, since a userdata result is followed by
            // text that varies.
            EXPECT_EQ(outcome(c.call).rfind(c.outcome, 0), 0u) << c.call;
            EXPECT_TRUE(logged(log, c.log)) << c.call;
        }
    }
    // Box, used alongside the dead crate, keeps its name.
    EXPECT_EQ(global("box:get_name()"), "box");
}

}  // namespace
}  // namespace ae::test
