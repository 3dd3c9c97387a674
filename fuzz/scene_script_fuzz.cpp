// Runs arbitrary bytes as a case script against a small scene ("box" with the child "lid", and
// "ground") made afresh for every input, with every binding module open: scripts reach the scene
// as the global `scene`. The sanitizers report any memory fault; the instruction and memory caps
// keep every input short.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <tolua++.h>

#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"

namespace {

// Plain storage, so that the folder's name outlives every destructor run at exit.
char g_folder[] = "/tmp/scene_script_fuzz_XXXXXX";

const std::string& case_folder() {
    static const std::string folder = [] {
        const char* made = mkdtemp(g_folder);
        if (!made) std::abort();
        std::atexit([] { std::filesystem::remove_all(g_folder); });
        ae::set_script_instruction_budget(ae::ScriptRun::load, 1000000);
        ae::set_script_memory_limit(size_t{16} << 20);
        return std::string(made);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = case_folder() + "/default.lua";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The scene outlives the VM, whose collectors may still free script-made objects.
    ae::ARScene scene;
    for (const char* name : {"box", "lid", "ground"}) scene.add_entity(new ae::Entity(name));
    scene.node_with_name("box")->add_sub_node(scene.node_with_name("lid"));
    {
        ae::ARScriptVM vm;
        lua_State* state = vm.get_lua_executor()->get_state();
        tolua_pushusertype(state, &scene, "ae::ARScene");
        lua_setglobal(state, "scene");
        vm.get_lua_executor()->set_script_folder(case_folder());
        vm.get_lua_executor()->do_file(path);
    }
    return 0;
}
