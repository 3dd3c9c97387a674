#include "engine/base/luavm/lua_executor.h"

#include <lua.hpp>

#include "engine/base/luavm/json_trees.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/base/luavm/script_binding_openers.h"
#include "engine/base/luavm/script_files.h"
#include "engine/base/luavm/script_sandbox.h"
#include "engine/base/luavm/text_chunks.h"
#include "engine/log/log.h"

namespace {

// Scripts print through the engine log; the rest of the io library stays out of reach.
int lua_io_write(lua_State* state) {
    const char* text = lua_isstring(state, 1) ? lua_tostring(state, 1) : "";
    AE_LOG(LEVEL_ERROR, MODULE_LUA, "%s\n", text);
    return 0;
}

constexpr const char* kModuleSearchPath = "scripts/?.lua;scripts/?/init.lua;scripts/?.dat;?.lua;?/init.lua;?.dat;";

// Cases arrive as downloaded content, so their scripts get the clock and the calendar of the os
// library but nothing that runs programs, ends the process, touches files or reads the
// environment.
constexpr const char* kKeptOsFunctions[] = {"time", "clock", "date", "difftime"};

void open_library(lua_State* state, lua_CFunction opener, const char* name) {
    lua_pushcfunction(state, opener);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

void restrict_os(lua_State* state) {
    lua_getglobal(state, "os");
    lua_newtable(state);
    for (const char* name : kKeptOsFunctions) {
        lua_getfield(state, -2, name);
        lua_setfield(state, -2, name);
    }
    lua_setglobal(state, "os");
    lua_pop(state, 1);
    // The library also registered itself as a loaded module; require "os" must give the same table.
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "loaded");
    lua_getglobal(state, "os");
    lua_setfield(state, -2, "os");
    lua_pop(state, 2);
}

// Modules come only from Lua sources on the search path: no native modules are loaded, whatever
// LUA_PATH or LUA_CPATH say.
void restrict_package(lua_State* state) {
    lua_getglobal(state, "package");
    lua_pushstring(state, kModuleSearchPath);
    lua_setfield(state, -2, "path");
    lua_pushstring(state, "");
    lua_setfield(state, -2, "cpath");
    lua_pushnil(state);
    lua_setfield(state, -2, "loadlib");
    // Loaders 1 and 2 search the preloaded table and the Lua path; 3 and 4 load native libraries.
    lua_getfield(state, -1, "loaders");
    lua_pushnil(state);
    lua_rawseti(state, -2, 4);
    lua_pushnil(state);
    lua_rawseti(state, -2, 3);
    lua_pop(state, 2);
}

void register_io(lua_State* state) {
    lua_newtable(state);
    lua_pushcfunction(state, lua_io_write);
    lua_setfield(state, -2, "write");
    lua_setglobal(state, "io");
}

// What the bindings and the base library leave open that would let a downloaded case leave its
// sandbox: precompiled chunks, files outside its folder, the binding runtime's casts and
// ownership transfers, and the metatables of engine objects.
void close_script_escapes(lua_State* state) {
    ae::install_text_only_loaders(state);
    ae::install_confined_file_loaders(state);
    ae::guard_coroutine_resume(state);
    ae::seal_engine_types(state);
}

void set_up_state(lua_State* state) {
    open_library(state, luaopen_base, "");
    open_library(state, luaopen_package, LUA_LOADLIBNAME);
    open_library(state, luaopen_table, LUA_TABLIBNAME);
    open_library(state, luaopen_os, LUA_OSLIBNAME);
    open_library(state, luaopen_string, LUA_STRLIBNAME);
    open_library(state, luaopen_math, LUA_MATHLIBNAME);
    restrict_os(state);
    restrict_package(state);
    register_io(state);

    lua_pushstring(state, ae::lua_function_table_key);
    lua_newtable(state);
    lua_rawset(state, LUA_REGISTRYINDEX);

    ae::open_script_bindings(state);
    close_script_escapes(state);
    lua_settop(state, 0);
}

// Runs the chunk on top of the stack (when `loaded` is 0) and logs a load or run error.
bool run_loaded_chunk(lua_State* state, int loaded) {
    if (loaded == 0 && lua_pcall(state, 0, 0, 0) == 0) return true;
    const char* error = lua_tostring(state, -1);
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Lua Error:%s\n", error ? error : "(error object is not a string)");
    lua_pop(state, 1);
    return false;
}

}  // namespace

LuaExecutor::LuaExecutor() : _state(ae::new_lua_state()) {
    if (!_state) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error lua state\n");
        return;
    }
    ae::LuaStateLock lock(_state);
    set_up_state(_state);
}

LuaExecutor::~LuaExecutor() { close(); }

bool LuaExecutor::do_file(const std::string& path) {
    if (path.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "empty lua filename\n");
        return false;
    }
    if (!_state) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error lua state\n");
        return false;
    }
    ae::LuaStateLock lock(_state, ae::ScriptRun::load);
    return run_loaded_chunk(_state, ae::load_text_file(_state, path));
}

bool LuaExecutor::do_string(const std::string& text) {
    if (!_state) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error lua state\n");
        return false;
    }
    ae::LuaStateLock lock(_state, ae::ScriptRun::load);
    return run_loaded_chunk(_state, ae::load_text_buffer(_state, text.data(), text.size(), text.c_str()));
}

void LuaExecutor::set_script_folder(const std::string& folder) {
    if (!_state) return;
    ae::LuaStateLock lock(_state);
    ae::set_script_folder(_state, folder);
}

void LuaExecutor::close() {
    if (!_state) return;
    {
        // What the scripts made and never freed goes with their state.
        ae::LuaStateLock lock(_state);
        ae::JsonTrees::instance().delete_owned_by(ae::running_script_state());
    }
    ae::close_lua_state(_state);
    _state = nullptr;
}
