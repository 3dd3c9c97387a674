/*
 * Wraps each non-null address in a fresh userdata that carries the type's metatable and uses the
 * registry as its environment, and records it in a table. That table is created on the first such
 * push and held by a registry reference. The destructor walks the table in push order, hands each
 * userdata to detach_userdata, then drops the reference.
 */
#include "engine/base/luavm/borrowed_objects.h"

#include <lua.hpp>

#include "engine/base/luavm/script_userdata.h"

namespace ae {

BorrowedObjects::BorrowedObjects(lua_State* state) : _state(state), _kept(LUA_NOREF) {}

BorrowedObjects::~BorrowedObjects() {
    if (_kept == LUA_NOREF) return;
    lua_rawgeti(_state, LUA_REGISTRYINDEX, _kept);
    const int count = static_cast<int>(lua_objlen(_state, -1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(_state, -1, i);
        detach_userdata(_state, -1);
        lua_pop(_state, 1);
    }
    lua_pop(_state, 1);
    luaL_unref(_state, LUA_REGISTRYINDEX, _kept);
}

bool BorrowedObjects::push(void* object, const char* type) {
    luaL_getmetatable(_state, type);
    if (lua_isnil(_state, -1)) {
        lua_pop(_state, 1);
        return false;
    }
    if (object == nullptr) {
        lua_pop(_state, 1);
        lua_pushnil(_state);
        return true;
    }
    *static_cast<void**>(lua_newuserdata(_state, sizeof(void*))) = object;
    // The stack holds metatable then userdata; swapping them lets lua_setmetatable pop the
    // metatable onto the userdata below it.
    lua_insert(_state, -2);
    lua_setmetatable(_state, -2);
    // The binding runtime looks up a userdata's own fields in its environment unless that is the
    // registry; a new userdata would otherwise see the globals.
    lua_pushvalue(_state, LUA_REGISTRYINDEX);
    lua_setfenv(_state, -2);

    if (_kept == LUA_NOREF) {
        lua_newtable(_state);
        _kept = luaL_ref(_state, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(_state, LUA_REGISTRYINDEX, _kept);
    lua_pushvalue(_state, -2);
    // Appending at length plus one keeps the keys 1..n without holes, which is what the
    // destructor's count loop relies on.
    lua_rawseti(_state, -2, static_cast<int>(lua_objlen(_state, -2)) + 1);
    lua_pop(_state, 1);
    return true;
}

}  // namespace ae
