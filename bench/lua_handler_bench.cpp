// A script function called by handle with a three-argument format string, against the same call
// made through the bare Lua C API.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_handler.h"
#include "interleaved_ratio.h"

namespace {

constexpr const char* kScript = "total = 0 function on_event(n, scale, name) total = total + n * scale + #name end";

}  // namespace

namespace {

void bare_call(lua_State* lua) {
    lua_getglobal(lua, "on_event");
    lua_pushnumber(lua, 3);
    lua_pushnumber(lua, 0.5);
    lua_pushstring(lua, "tap");
    if (lua_pcall(lua, 3, 0, 0) != 0) lua_pop(lua, 1);
}

lua_State* bare_state() {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    luaL_dostring(lua, kScript);
    return lua;
}

}  // namespace

// Also reports "ratio_to_bare", the bare call interleaved with it in the same run.
static void BM_InvokeHandleWithFormat(benchmark::State& state) {
    ae::ARScriptVM vm;
    vm.do_string(kScript);
    ae::LuaHandler* handler = vm.get_lua_handler();
    int handle = handler->register_handle("on_event");
    lua_State* lua = bare_state();
    ae::bench::time_interleaved_against_bare(
        state, [&] { handler->invoke_handle_with_format(handle, "%i%d%s", 3, 0.5, "tap"); }, [&] { bare_call(lua); });
    lua_close(lua);
}
BENCHMARK(BM_InvokeHandleWithFormat);

static void BM_BareLuaPcall(benchmark::State& state) {
    lua_State* lua = bare_state();
    for (auto _ : state) bare_call(lua);
    lua_close(lua);
}
BENCHMARK(BM_BareLuaPcall);
