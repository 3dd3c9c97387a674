// Runs arbitrary bytes as a case script against a small scene ("box" with the child "lid", and
// "ground") made afresh for every input, with every binding module open: scripts reach the scene
// as the global `scene`, and a function `after_frame` it defines runs once the frame has let go of
// removed nodes. The sanitizers report any memory fault; the instruction and memory caps
// keep every input short.
#include <cstddef>
#include <cstdint>

#include <tolua++.h>

#include "case_folder.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ae::set_script_instruction_budget(ae::ScriptRun::load, 1000000);
    ae::set_script_instruction_budget(ae::ScriptRun::call, 1000000);
    ae::set_script_memory_limit(size_t{16} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ae::fuzz::write_case_file("default.lua", data, size);

    // The scene outlives the VM, whose collectors may still free script-made objects.
    ae::ARScene scene;
    for (const char* name : {"box", "lid", "ground"}) scene.add_entity(new ae::Entity(name));
    scene.node_with_name("box")->add_sub_node(scene.node_with_name("lid"));
    {
        ae::ARScriptVM vm;
        lua_State* state = vm.get_lua_executor()->get_state();
        tolua_pushusertype(state, &scene, "ae::ARScene");
        lua_setglobal(state, "scene");
        vm.get_lua_executor()->set_script_folder(ae::fuzz::case_folder());
        vm.get_lua_executor()->do_file(ae::fuzz::case_folder() + "default.lua");
        // A frame lets go of removed nodes; a script's `after_frame` then meets what it kept.
        scene.flush_pending_removals();
        vm.do_string("if type(after_frame) == 'function' then after_frame() end");
    }
    return 0;
}
