/*
 * Remembers, in each script state's registry, the release count and address of the filter manager
 * last handed to it, and cuts that userdata off once the count has moved on. The self conversion
 * and get_instance's push both run this check first, so a stale userdata is detached before any
 * use and before a fresh one is pushed.
 */
#include "engine/bindings/filter_manager_bindings.h"

#include "engine/base/luavm/script_userdata.h"

namespace ae {

namespace {

// Registry entry of a state that was handed a manager: {release count, manager address}.
constexpr const char* kHandedManagerKey = "ae_filter_manager";
constexpr const char* kManagerType = "ae::FilterManager";

// Reads entries 1 and 2 of the registry table; a count that differs detaches the userdata at that
// address and clears the entry, so each release cuts off once.
void cut_off_released_manager(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kHandedManagerKey);
    if (lua_istable(state, -1)) {
        lua_rawgeti(state, -1, 1);
        const auto count = static_cast<unsigned long long>(lua_tonumber(state, -1));
        lua_rawgeti(state, -2, 2);
        void* manager = lua_touserdata(state, -1);
        lua_pop(state, 2);
        if (count != FilterManager::get_release_count()) {
            detach_object_userdata(state, manager, kManagerType);
            lua_pushnil(state);
            lua_setfield(state, LUA_REGISTRYINDEX, kHandedManagerKey);
        }
    }
    // Pops the registry value, table or nil alike, leaving the stack as it was.
    lua_pop(state, 1);
}

}  // namespace

void* filter_manager_self(lua_State* state, int index, void* fallback) {
    cut_off_released_manager(state);
    return tolua_tousertype(state, index, fallback);
}

void push_filter_manager(lua_State* state, void* manager, const char* type) {
    const unsigned long long count = FilterManager::get_release_count();
    cut_off_released_manager(state);
    tolua_pushusertype(state, manager, type);
    // A null manager records nothing; an entry for a still-current manager stays.
    if (manager == nullptr) return;
    lua_createtable(state, 2, 0);
    lua_pushnumber(state, static_cast<lua_Number>(count));
    lua_rawseti(state, -2, 1);
    lua_pushlightuserdata(state, manager);
    lua_rawseti(state, -2, 2);
    lua_setfield(state, LUA_REGISTRYINDEX, kHandedManagerKey);
}

}  // namespace ae
