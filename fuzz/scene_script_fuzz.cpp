// Runs arbitrary bytes as a case script against a small scene ("box" with the child "lid", and
// "ground") made afresh for every input, with every binding module open: scripts reach the scene
// as the global `scene`. The scene has a physics world in which "box" and "ground" have bodies and
// "cloth" is a soft body (a glTF model's grid of joints), stepped a few frames after the script so
// that what it made of constraints and anchors runs; a function `after_frame` the script defines
// then runs once the frame has let go of removed nodes, and the world steps once more.
// The sanitizers report any memory fault; the instruction and memory caps
// keep every input short.
#include <cstddef>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>
#include <tolua++.h>

#include "case_folder.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"

namespace {

// Joints along each side of the cloth's grid.
constexpr int k_cloth_side = 4;
constexpr float k_cloth_spacing = 0.25f;

// A cloth hanging at the origin: the areal skeleton of a model whose root has a square grid of
// joints as children, made into a soft body as a model's cloth is.
void add_cloth(ae::ARScene& scene) {
    auto* entity = new ae::Entity("cloth");
    scene.add_entity(entity);
    auto* model = static_cast<ae::GltfRenderComponent*>(entity->add_component(ae::COMPONENT_GLTF_RENDER));
    if (!model) return;
    model->nodes.resize(1 + k_cloth_side * k_cloth_side);
    model->node_index["root"] = 0;
    for (int k = 0; k < k_cloth_side * k_cloth_side; ++k) {
        const glm::vec3 at(float(k % k_cloth_side) * k_cloth_spacing, -float(k / k_cloth_side) * k_cloth_spacing, 0.0f);
        model->nodes[1 + k].local = glm::translate(glm::mat4(1.0f), at);
        model->nodes[0].children.push_back(uint16_t(1 + k));
    }
    model->update_pose();
    ae::MapData body;
    body.put_string("physics_type", "dynamic_soft");
    body.put_string("shape_type", "areal_skeleton");
    body.put_string("root_skeleton_name", "root");
    scene.node_with_name("cloth")->create_physics_body(&body, -1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ae::set_script_instruction_budget(ae::ScriptRun::load, 1000000);
    ae::set_script_instruction_budget(ae::ScriptRun::call, 1000000);
    ae::set_script_memory_limit(size_t{16} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ae::fuzz::write_case_file("default.lua", data, size);
    // Executors keep a stopwatch in the timer manager, which only lets go of it on a frame's tick,
    // and no frame ticks here: the previous input's are dropped, its scene is gone.
    ae::TimerManager::get_instance()->end_all();

    // Components need the engine's factories, and bodies the current physics world.
    static ae::StandaloneWorldHost host;
    ae::set_world_host(&host);

    // The scene outlives the VM, whose collectors may still free script-made objects.
    ae::ARScene scene;
    for (const char* name : {"box", "lid", "ground"}) scene.add_entity(new ae::Entity(name));
    scene.node_with_name("box")->add_sub_node(scene.node_with_name("lid"));
    scene.create_physics_world(ae::ARVec3(0.0f, -9.8f, 0.0f));
    host.set_current_physics_world(scene.get_physics_world_reference());
    for (const char* name : {"box", "ground"}) {
        ae::MapData body;
        body.put_string("physics_type", name[0] == 'b' ? "dynamic" : "static");
        body.put_string("shape_type", "box");
        body.put_int("enable_auto_fit", 0);
        body.put_vec3("box_length", ae::ARVec3(1.0f, 1.0f, 1.0f));
        scene.node_with_name(name)->create_physics_body(&body, -1);
    }
    add_cloth(scene);
    {
        ae::ARScriptVM vm;
        lua_State* state = vm.get_lua_executor()->get_state();
        tolua_pushusertype(state, &scene, "ae::ARScene");
        lua_setglobal(state, "scene");
        // Scripts reach entities only through components; the box's entity, as the global
        // `box_entity`, starts them off.
        tolua_pushusertype(state, scene.node_with_name("box")->get_entity(), "ae::Entity");
        lua_setglobal(state, "box_entity");
        vm.get_lua_executor()->set_script_folder(ae::fuzz::case_folder());
        vm.get_lua_executor()->do_file(ae::fuzz::case_folder() + "default.lua");
        for (int frame = 0; frame < 3; ++frame) scene.step_physics(16.67f);
        // A frame lets go of removed nodes; a script's `after_frame` then meets what it kept.
        scene.flush_pending_removals();
        vm.do_string("if type(after_frame) == 'function' then after_frame() end");
        // The world steps on with what the frame took away and what `after_frame` did.
        scene.step_physics(16.67f);
    }
    host.set_current_physics_world(nullptr);
    return 0;
}
