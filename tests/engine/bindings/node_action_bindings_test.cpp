// The node's action, media, HUD, sub-mesh, material and component functions as case scripts call
// them, and the entities and components scripts reach through them: the arguments each form
// takes, what reaches the engine and what comes back to the script.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/animation/animation_param.h"
#include "engine/animation/media_play_param.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/warpper/ar_node.h"
#include "scene_script_fixture.h"

namespace ae::test {
namespace {

// pack returns the number of values it received followed by the values, so assigning pack(f()) to
// one global keeps only the count of f's results.
constexpr const char* kHelpers = R"(
    function pack(...) return select('#', ...), ... end
)";

// "box" (a box mesh with a transform) in the current scene, as the global `box`, on a screen of
// 1080 x 1920 pixels.
class NodeActions : public SceneScriptTest {
protected:
    // The screen is 1080 x 1920, so a HUD position of 540, 960 in pixels works out to 0.5, 0.5.
    void SetUp() override {
        host.width = 1080;
        host.height = 1920;
        SceneScriptTest::SetUp();
        // Actions find their entity by name in the world's current scene.
        host.scene = scene;
        // A box at the origin, with a transform added so that motions have something to act on.
        box = add_box("box", {0, 0, 0});
        box->add_component(COMPONENT_TRANSFORM);
        ASSERT_TRUE(run(kHelpers));
        // The global `box` is the script's node for the entity; box_node is the same node as C++
        // sees it.
        ASSERT_TRUE(run("box = scene:node_with_name('box')"));
        box_node = scene->node_with_name("box");
    }

    // The entity as scripts reach it, under the global `name`.
    void expose(Entity* entity, const char* name) {
        // The entity is pushed as an ae::Entity userdata and stored as a global, the way scripts
        // receive it.
        tolua_pushusertype(state(), entity, "ae::Entity");
        lua_setglobal(state(), name);
    }

    // global returns text, so the id is parsed with std::stoul, which throws if the text is not a
    // number.
    unsigned int global_id(const char* name) { return unsigned(std::stoul(global(name))); }

    // Returns the parameter record of the newest animation session, or null if there are no
    // sessions or the record is not an AnimationParam.
    const AnimationParam* clip_record(ARNode* node) {
        const auto& sessions = node->get_animation_controller()->get_sessions();
        return sessions.empty() ? nullptr : dynamic_cast<const AnimationParam*>(sessions.back()->get_executor_param());
    }

    Entity* box = nullptr;
    ARNode* box_node = nullptr;
};

// A plain play_audio returns a session id and the path it played, and the session's record shows a
// local track that repeats without end.
TEST_F(NodeActions, PlayAudioStartsALocalTrackThatRepeatsWithoutEnd) {
    // Clearing the record makes index 0 this call's own message.
    port.sent.clear();
    ASSERT_TRUE(run("id, path = box:play_audio('a.mp3')"));
    EXPECT_EQ(global("path"), "a.mp3");
    const unsigned int id = global_id("id");
    ASSERT_NE(id, 0u);
    ARMediaSession* session = box_node->get_media_controller()->find_session(id);
    ASSERT_NE(session, nullptr);
    const auto* record = dynamic_cast<const MediaPlayParam*>(session->get_executor_param());
    ASSERT_NE(record, nullptr);
    // A loop of -1 means the track repeats without end.
    EXPECT_EQ(record->loop, -1);
    EXPECT_EQ(record->delay, 0.0f);
    EXPECT_EQ(record->is_remote, 0);
    EXPECT_EQ(record->from_time, 0);
    EXPECT_EQ(record->action_info.forward_logic, 0);
    EXPECT_EQ(record->action_info.backward_logic, 0);
    ASSERT_FALSE(port.sent.empty());
    // The platform gets a message of type 1014 for the new track.
    EXPECT_EQ(port.sent[0].type, 1014);
    EXPECT_EQ(port.sent[0].data.get_int_or("is_remote", -1), 0) << "a local file";

    // The policy form runs when a config comes first; nil there fails its check and the form
    // without a policy runs with an empty path (nil passes a string check), which starts nothing.
    ASSERT_TRUE(run("config = ae.ActionPriorityConfig() config.forward_logic = 1\n"
                    "second = box:play_audio(config, 'b.mp3', 2, 7.9, 0, 300)"));
    const auto* second = dynamic_cast<const MediaPlayParam*>(
        box_node->get_media_controller()->find_session(global_id("second"))->get_executor_param());
    ASSERT_NE(second, nullptr);
    // In the policy form, 2 is the loop count, 7.9 the delay and 300 the from_time, and the
    // config's forward_logic of 1 is carried into the record.
    EXPECT_EQ(second->loop, 2);
    EXPECT_EQ(second->delay, 7.0f) << "the delay is truncated to whole milliseconds";
    EXPECT_EQ(second->from_time, 300);
    EXPECT_EQ(second->action_info.forward_logic, 1);
    // results gives the count, then each value, separated by spaces. "2 0 " is two values: the id
    // 0 and an empty path.
    EXPECT_EQ(results("box:play_audio(nil)"), "2 0 ");
}

// The clip forms are tried in turn, and the rows show how each argument list ends up in the
// session record: true repeats without end, nil or false repeat once, a number sets the count, a
// number as the third argument is taken as the clip name, and two numbers give a range with no
// name.
TEST_F(NodeActions, ModelClipFormsAreTriedInTheirOrder) {
    add_pod_model("model");
    ASSERT_TRUE(run("model = scene:node_with_name('model')"));
    ARNode* model = scene->node_with_name("model");
    struct Case {
        const char* call;
        const char* clip;
        int start;
        int end;
        int repeat;  // as the record keeps it: below one plays without end
    };
    const Case cases[] = {
        {"model:play_pod_animation_all(1, true, 5)", "5", 0, 1, -1},
        {"model:play_pod_animation_all(1, false, 'walk')", "walk", 1, 2, 1},
        {"model:play_pod_animation_all(1, 3, 'walk')", "walk", 1, 2, 3},
        {"model:play_pod_animation_all(1, true)", "", -1, -1, -1},
        {"model:play_pod_animation_all(1, 2, 10, 20)", "", 10, 20, 2},
        {"model:play_pod_animation_all(1, nil, 10, 20)", "", 10, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const size_t before = model->get_animation_controller()->get_sessions().size();
        // Every form returns exactly one value, so the results text starts with "1 ".
        EXPECT_EQ(results(c.call).substr(0, 2), "1 ");
        // Each call starts exactly one new animation session.
        ASSERT_EQ(model->get_animation_controller()->get_sessions().size(), before + 1);
        const AnimationParam* record = clip_record(model);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->_name, c.clip);
        EXPECT_EQ(record->_start, c.start);
        EXPECT_EQ(record->_end, c.end);
        EXPECT_EQ(record->_repeat_count, c.repeat);
    }

    const size_t before = model->get_animation_controller()->get_sessions().size();
    ASSERT_TRUE(run("clip = ae.AnimationParam() clip._name = 'fly'\n"
                    "missing = model:play_pod_animation_all(clip, ae.ActionPriorityConfig())"));
    // The clip name fly matches nothing, so the call returns -1 and no session is started.
    EXPECT_EQ(global("missing"), "-1") << "a clip no model has, as a signed number";
    EXPECT_EQ(model->get_animation_controller()->get_sessions().size(), before) << "nothing started";
    // With an empty name, the record's own _start and _end (1 to 3) are played.
    ASSERT_TRUE(run("clip._name = '' clip._start = 1 clip._end = 3\n"
                    "model:play_pod_animation_all(clip, ae.ActionPriorityConfig())"));
    ASSERT_NE(clip_record(model), nullptr);
    EXPECT_EQ(clip_record(model)->_start, 1) << "an empty name plays the record's range";
    EXPECT_EQ(clip_record(model)->_end, 3);
}

// A rigid motion call returns one session id, whether it carries one motion or three, but only in
// a form that ends with its configs.
TEST_F(NodeActions, RigidMotionsYieldSessionIds) {
    ASSERT_TRUE(run("move = ae.TranslateMotionParam() move._dst_xyz = '10,0,0' move._duration = 100\n"
                    "turn = ae.RotateMotionParam() turn._axis_xyz = '0,1,0' turn._target_degree = 90\n"
                    "grow = ae.ScaleMotionParam() grow._dst_xyz = '2,2,2'\n"
                    "config = ae.ActionPriorityConfig()\n"
                    "single = pack(box:play_rigid_anim(move, config))\n"
                    "all = pack(box:play_rigid_anim(move, turn, grow, config, config, config))"));
    // pack counts the returned values, so "1" means each call gave back exactly one value.
    EXPECT_EQ(global("single"), "1");
    EXPECT_EQ(global("all"), "1") << "one number for the three motions";
    EXPECT_EQ(global("move._repeat_max_count"), "1") << "a count of 0 is written back as 1";
    // "0" means no values were returned: no form without a config matches.
    EXPECT_EQ(results("box:play_rigid_anim(move)"), "0") << "a form without a config fails every check";
}

// Sessions call their completion handlers through the controller's case VM.
TEST_F(NodeActions, CompletionHandlerRegisteredByNameGetsTheResultAndTheId) {
    // The case VM is the one that calls this node's completion handlers, so the handler and the
    // motion are both set up inside it.
    ARScriptVM* case_vm = case_vm_with(box_node, "box");
    ASSERT_NE(case_vm, nullptr);
    lua_State* case_state = case_vm->get_lua_executor()->get_state();
    // done records each call as "result:id" in the calls table.
    ASSERT_TRUE(case_vm->do_string("calls = {} function done(result, id) calls[#calls + 1] = result .. ':' .. id end"));
    // The handle register_handle gives for "done" is made a global, so the script can pass it to
    // set_action_completion_handler.
    lua_pushinteger(case_state, case_vm->get_lua_handler()->register_handle("done"));
    lua_setglobal(case_state, "handle");
    ASSERT_TRUE(case_vm->do_string("move = ae.TranslateMotionParam() move._dst_xyz = '10,0,0' move._duration = 50\n"
                                   "id = box:play_rigid_anim(move, ae.ActionPriorityConfig())\n"
                                   "box:set_action_completion_handler(id, handle)"));
    const std::string id = lua_eval(case_state, "id");
    ASSERT_NE(id, "0");
    // Five updates of 20 add up to 100, twice the motion's duration of 50, so the motion has
    // finished by the end.
    for (int frame = 0; frame < 5; ++frame) box->get_executors().update(20);
    EXPECT_EQ(lua_eval(case_state, "#calls"), "1");
    // The handler ran once, with result 0 and the id the motion call returned.
    EXPECT_EQ(lua_eval(case_state, "calls[1]"), "0:" + id);
}

// A false third argument means pixels, which are divided by the screen size: 540 / 1080 = 0.5 and
// 960 / 1920 = 0.5.
TEST_F(NodeActions, HudPositionInPixelsBecomesScreenRatios) {
    auto* hud = static_cast<HudComponent*>(box->add_component(COMPONENT_HUD));
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(run("box:set_hud_position(540, 960, false)"));
    EXPECT_FLOAT_EQ(hud->position_x, 0.5f);
    EXPECT_FLOAT_EQ(hud->position_y, 0.5f);
    ASSERT_TRUE(run("box:set_hud_position(0.25, 0.75)"));
    EXPECT_FLOAT_EQ(hud->position_x, 0.25f) << "ratios by default";
    EXPECT_FLOAT_EQ(hud->position_y, 0.75f);
}

// Type ids are converted to whole unsigned numbers before they are used, and each call returns the
// number it used. In the rows, 2.7 becomes 2, -1 becomes 0 and 2^40 becomes 4294967295 (2^32 - 1),
// and ids with no component kind log a line.
TEST_F(NodeActions, ComponentTypeIdsComeBackAsConverted) {
    auto* mesh = static_cast<MeshRenderComponent*>(box->find_component(COMPONENT_MESH_RENDER));
    ASSERT_NE(mesh, nullptr);
    // The mesh's current material is kept so that the two material calls can be compared with it.
    const auto material = mesh->material;
    struct Case {
        const char* call;
        const char* results;
        bool logged;
    };
    const Case cases[] = {
        {"box:add_component_to_entity(2.7)", "2 true 2", false},
        {"box:add_component_to_entity(-1)", "2 true 0", false},
        {"box:add_component_to_entity(12)", "2 false 12", true},
        {"box:add_component_to_entity(2^40)", "2 false 4294967295", true},
        {"box:set_component_default_material(7, false)", "1 7", false},
        {"box:set_component_default_material(99, true)", "1 99", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        EXPECT_EQ(results(c.call), c.results);
        EXPECT_EQ(log.contains("no component kind has the type id"), c.logged);
    }
    // The material is unchanged after the rows, including the call for kind 7.
    EXPECT_EQ(mesh->material, material) << "kind 7 has no default material";
    // The 2.7 row, taken as type 2, added a light component.
    EXPECT_NE(box->find_component(COMPONENT_LIGHT), nullptr);
    // Kind 6 does have a default material, and setting it replaces the mesh's.
    ASSERT_TRUE(run("box:set_component_default_material(6, false)"));
    EXPECT_NE(mesh->material, material);
}

// A sub mesh is reached by name. Calls without a name act on the whole node, or give back no sub
// mesh.
TEST_F(NodeActions, SubMeshesAndMaterialsOfAModel) {
    GltfRenderComponent* gltf = add_gltf_model("car");
    ASSERT_TRUE(run("car = scene:node_with_name('car')"));
    // Hiding 'wheel' returns its name and hides the model's first mesh.
    EXPECT_EQ(results("car:set_sub_mesh_visible(false, 'wheel')"), "1 wheel");
    EXPECT_FALSE(gltf->meshes[0].visible);
    // The getter returns the visibility followed by the name; 'door' keeps the default true.
    EXPECT_EQ(results("car:get_sub_mesh_visible('wheel')"), "2 false wheel");
    EXPECT_EQ(results("car:get_sub_mesh_visible('door')"), "2 true door");
    EXPECT_EQ(results("car:get_sub_mesh_visible()"), "1 true") << "the node's own visibility";
    ASSERT_TRUE(run("car:set_sub_mesh_visible(false)"));
    EXPECT_EQ(results("car:get_sub_mesh_visible()"), "1 false");

    // get_sub_mesh_material returns a material handle followed by both names. With no sub mesh
    // name, the handle is nil and only the material name follows.
    ASSERT_TRUE(run("paint, a, b = car:get_sub_mesh_material('paint', 'wheel')\n"
                    "again = car:get_sub_mesh_material('paint', 'wheel')\n"
                    "unnamed, c = car:get_sub_mesh_material('paint')"));
    EXPECT_EQ(global("tolua.type(paint)"), "ae::ARMaterial");
    EXPECT_EQ(global("a .. ',' .. b"), "paint,wheel");
    EXPECT_EQ(global("paint == again"), "false") << "a new handle at every call";
    EXPECT_EQ(global("unnamed"), "nil") << "no sub mesh without a name";
    EXPECT_EQ(global("c"), "paint");
    // get_material hands back the same handle for a name on every call, even for 'none', and with
    // no name it gives the handle named after the node.
    EXPECT_EQ(global("car:get_material('paint') == car:get_material('paint')"), "true");
    EXPECT_EQ(global("car:get_material('none') == car:get_material('none')"), "true");
    EXPECT_EQ(global("car:get_material() == car:get_material('car')"), "true");
}

// The play-info getters return tables, and several node calls return nothing to the script.
TEST_F(NodeActions, PlayInfoTablesAndNeutralRows) {
    ASSERT_TRUE(run("id = box:play_audio('a.mp3')\n"
                    "info = box:get_audio_play_info(id)\n"
                    "none = box:get_video_play_info(id)"));
    EXPECT_EQ(global("type(info)"), "table");
    // An audio id has no video session, so the video info is an empty table: next gives nil.
    EXPECT_EQ(global("next(none)"), "nil") << "no video session has that id";
    // refresh_texture returns the name it was given.
    EXPECT_EQ(results("box:refresh_texture('other')"), "1 other");
    auto* mesh = static_cast<MeshRenderComponent*>(box->find_component(COMPONENT_MESH_RENDER));
    for (const char* call : {"box:set_virtual_color(1, 0, 0, 1, true)", "box:set_virtual_color(0, 1, 0, 1, false)"}) {
        SCOPED_TRACE(call);
        // Each row compares against the colour left by the row before, so the second row must also
        // change it: from red (1, 0, 0) to green (0, 1, 0).
        const std::array<float, 4> before = mesh->color_factor;
        EXPECT_EQ(results(call), "0");
        EXPECT_NE(mesh->color_factor, before) << "either flag sets the colour";
    }
    // The box is centred on the origin, so the x of its bounding-box centre is 0.
    EXPECT_EQ(results("box:get_bounding_box():center().x"), "1 0");
    EXPECT_EQ(results("box:attach_hud_to_node(box)"), "0");
    EXPECT_EQ(results("box:remove_hud_attach()"), "0");
    EXPECT_EQ(results("box:set_rotate_angle_limit(1, -10, 10)"), "0");
}

// Entities and components, reached as the world hands them out.
TEST_F(NodeActions, EntitiesAddAndRemoveComponents) {
    // Entities are exposed directly, so the script calls the entity's own component functions and
    // not the node's.
    expose(box, "entity");
    ASSERT_TRUE(run("light = entity:add_component(2)\n"
                    "owner = light:get_entity()"));
    // The added component comes back typed as ae::BaseComponent, and its get_entity is the same
    // userdata as `entity`.
    EXPECT_EQ(global("tolua.type(light)"), "ae::BaseComponent");
    EXPECT_EQ(global("owner == entity"), "true");
    BaseComponent* light = box->find_component(COMPONENT_LIGHT);
    ASSERT_NE(light, nullptr);
    LogCapture log;
    // An unknown type id gives one nil and logs the id.
    EXPECT_EQ(results("entity:add_component(12)"), "1 nil");
    EXPECT_TRUE(log.contains("no component kind has the type id 12"));
    // 6.9 is truncated to 6 before it is used and returned.
    EXPECT_EQ(results("entity:set_component_default_material(6.9, false)"), "1 6");
    // Removing nil is accepted without a script error.
    ASSERT_TRUE(run("entity:remove_component(nil)"));
    ASSERT_TRUE(run("entity:remove_component(light)"));
    EXPECT_EQ(box->find_component(COMPONENT_LIGHT), nullptr);
}

// A script keeps components and entities past their life, and asks for more than any node needs.
TEST_F(NodeActions, HostileScripts) {
    // A component the script still holds after removing it is a stale userdata.
    expose(box, "entity");
    ASSERT_TRUE(run("kept = entity:add_component(2)\n"
                    "entity:remove_component(kept)"));
    struct Case {
        const char* call;
        const char* results;
        const char* log;
    };
    const std::vector<Case> kept = {
        {"kept:get_entity()", "1 userdata", "invalid 'self' in function 'get_entity'"},
        {"entity:remove_component(kept)", "0",
         "#ferror in function 'remove_component'.'|argument type:ae::BaseComponent|argument #2|"},
    };
    // Each twice: the first call cuts the userdata off, the second meets it cut off.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : kept) {
            SCOPED_TRACE(c.call);
            LogCapture log;
            // Only the prefix is compared, because the rest of a userdata's text varies from run
            // to run.
            EXPECT_EQ(results(c.call).substr(0, std::string(c.results).size()), c.results);
            EXPECT_TRUE(log.contains(c.log));
        }
    }

    // The node's entity goes with its scene's removal; its script entity and components with it.
    ASSERT_TRUE(run("light = entity:add_component(2)"));
    // The node is removed by name, and the removal only takes effect when pending removals are
    // flushed.
    scene->remove_node_by_name("box");
    scene->flush_pending_removals();
    LogCapture gone;
    // The first ten characters are "1 userdata": one value, which is a userdata.
    EXPECT_EQ(results("light:get_entity()").substr(0, 10), "1 userdata");
    // The entity that went still gives one result, 0, while its self error is logged.
    EXPECT_EQ(results("entity:add_component(0)"), "1 0");
    EXPECT_TRUE(gone.contains("invalid 'self' in function 'get_entity'"));
    EXPECT_TRUE(gone.contains("invalid 'self' in function 'add_component'"));
}

// A script that repeats a request a million times stops at a cap, and the next request of the same
// kind is refused as well.
TEST_F(NodeActions, RepeatedRequestsStopAtTheirCaps) {
    add_gltf_model("car");
    ASSERT_TRUE(run("car = scene:node_with_name('car')"));
    struct Case {
        const char* loop;
        const char* after;
        const char* after_results;
        const char* log;
    };
    // The rows cover material handles on a sub mesh and components on the box; each has its own
    // log text.
    const Case cases[] = {
        {"for i = 1, 1e6 do car:get_sub_mesh_material('paint', 'wheel') end", "car:get_sub_mesh_material('rubber', 'wheel')",
         "3 nil rubber wheel", "material handles already"},
        {"for i = 1, 1e6 do box:add_component_to_entity(4) end", "box:add_component_to_entity(2)", "2 false 2",
         "components already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        LogCapture log;
        ASSERT_TRUE(run(c.loop));
        // After the cap, a new material name gives nil with both names, and a new component kind
        // reports false.
        EXPECT_EQ(results(c.after), c.after_results);
        // The cap is logged once, not once for each refused call.
        EXPECT_EQ(log.matching(c.log).size(), 1u) << "one line for the whole run";
    }
    // Component kind 4 repeated has filled the box up to its cap.
    EXPECT_EQ(box->get_components().size(), Entity::k_max_components);
}

}  // namespace
}  // namespace ae::test
