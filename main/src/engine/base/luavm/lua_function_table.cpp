#include "engine/base/luavm/lua_function_table.h"

#include <lua.hpp>

#include "engine/base/luavm/lua_state_lock.h"

namespace ae {

const char* const lua_function_table_key = "ar_user_define_lua_function_table";

namespace {

// Leaves the function table on the stack; false (and nothing pushed) when the state has none.
bool push_function_table(lua_State* state) {
    lua_pushstring(state, lua_function_table_key);
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1)) return true;
    lua_pop(state, 1);
    return false;
}

}  // namespace

int lua_ref_function(lua_State* state, int index) {
    if (!state) return -1;
    LuaStateLock lock(state);
    if (!lua_isfunction(state, index)) return -1;
    int absolute = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
    if (!push_function_table(state)) return -1;
    // Entries are never removed, so the keys run 1..n without holes and the table's length is the
    // last number given out in this state.
    int number = static_cast<int>(lua_objlen(state, -1)) + 1;
    lua_pushvalue(state, absolute);
    lua_rawseti(state, -2, number);
    lua_pop(state, 1);
    return number;
}

void push_lua_ref_function(lua_State* state, int number) {
    if (!push_function_table(state)) {
        lua_pushnil(state);
        return;
    }
    lua_rawgeti(state, -1, number);
    lua_remove(state, -2);
}

}  // namespace ae
