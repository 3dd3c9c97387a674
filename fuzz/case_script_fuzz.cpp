// Loads arbitrary bytes as a case's entry script in a script VM with the engine's libraries open,
// the way a case load runs it, and again with the precompiled-chunk signature in front, which must
// always be refused; the sanitizers report any memory fault, and the instruction and memory caps
// keep every input short.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <lua.hpp>

#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/base/luavm/text_chunks.h"

namespace {

// Plain storage, so that the folder's name outlives every destructor run at exit.
char g_folder[] = "/tmp/case_script_fuzz_XXXXXX";

const std::string& case_folder() {
    static const std::string folder = [] {
        const char* made = mkdtemp(g_folder);
        if (!made) std::abort();
        // The folder goes when the run ends, whichever way it ends normally.
        std::atexit([] { std::filesystem::remove_all(g_folder); });
        ae::set_script_instruction_budget(ae::ScriptRun::load, 1000000);
        ae::set_script_memory_limit(size_t{16} << 20);
        return std::string(made);
    }();
    return folder;
}

void expect_refused(lua_State* state, const std::string& chunk) {
    ae::LuaStateLock lock(state, ae::ScriptRun::load);
    if (ae::load_text_buffer(state, chunk.data(), chunk.size(), "=fuzz") != LUA_ERRSYNTAX ||
        std::strcmp(lua_tostring(state, -1), ae::kBinaryChunkRefused) != 0) {
        std::abort();
    }
    lua_pop(state, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = case_folder() + "/default.lua";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    ae::ARScriptVM vm;
    vm.get_lua_executor()->set_script_folder(case_folder());
    vm.get_lua_executor()->do_file(path);
    expect_refused(vm.get_lua_executor()->get_state(),
                   LUA_SIGNATURE + std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
