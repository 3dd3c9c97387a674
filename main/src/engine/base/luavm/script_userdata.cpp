#include "engine/base/luavm/script_userdata.h"

#include <tolua++.h>

namespace ae {

namespace {

// Registry table: field reference userdata -> owner userdata. Weak keys, so a reference that the
// script dropped no longer keeps its owner.
constexpr const char* kFieldOwnersKey = "ae_field_owners";

void push_field_owners(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kFieldOwnersKey);
    if (lua_istable(state, -1)) return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_newtable(state);
    lua_pushstring(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, kFieldOwnersKey);
}

// Clears `table[address]` when the table on top of the stack holds the userdata at `index`
// there; pops the table.
void drop_box_entry(lua_State* state, void* address, int index) {
    if (lua_istable(state, -1)) {
        lua_pushlightuserdata(state, address);
        lua_rawget(state, -2);
        const bool same = lua_rawequal(state, -1, index) != 0;
        lua_pop(state, 1);
        if (same) {
            lua_pushlightuserdata(state, address);
            lua_pushnil(state);
            lua_rawset(state, -3);
        }
    }
    lua_pop(state, 1);
}

}  // namespace

void detach_field_references(lua_State* state, int index, const void* field) {
    if (index < 0) index = lua_gettop(state) + index + 1;
    push_field_owners(state);
    lua_newtable(state);  // the references, gathered first: detaching edits the owners table
    int count = 0;
    lua_pushnil(state);
    while (lua_next(state, -3) != 0) {
        auto* box = static_cast<void**>(lua_touserdata(state, -2));
        const bool wanted = field == nullptr || (box != nullptr && *box == field);
        if (wanted && lua_rawequal(state, -1, index)) {
            lua_pushvalue(state, -2);
            lua_rawseti(state, -4, ++count);
        }
        lua_pop(state, 1);
    }
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(state, -1, i);
        lua_pushvalue(state, -1);
        lua_pushnil(state);
        lua_rawset(state, -5);
        detach_userdata(state, lua_gettop(state));
        lua_pop(state, 1);
    }
    lua_pop(state, 2);
}

void detach_userdata(lua_State* state, int index) {
    if (index < 0) index = lua_gettop(state) + index + 1;
    auto* box = static_cast<void**>(lua_touserdata(state, index));
    if (box == nullptr || *box == nullptr) return;
    void* address = *box;

    lua_getfield(state, LUA_REGISTRYINDEX, "tolua_gc");
    if (lua_istable(state, -1)) {
        lua_pushlightuserdata(state, address);
        lua_pushnil(state);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);

    // The box table sits in the class's metatable, or in the registry for older registrations.
    if (lua_getmetatable(state, index)) {
        lua_getfield(state, -1, "tolua_ubox");
        drop_box_entry(state, address, index);
        lua_pop(state, 1);
    }
    lua_getfield(state, LUA_REGISTRYINDEX, "tolua_ubox");
    drop_box_entry(state, address, index);

    *box = nullptr;
    detach_field_references(state, index);
}

void detach_object_userdata(lua_State* state, void* object, const char* type) {
    const int top = lua_gettop(state);
    // The same box tables as above: the class's metatable, then the registry.
    luaL_getmetatable(state, type);
    if (lua_istable(state, -1)) lua_getfield(state, -1, "tolua_ubox");
    if (!lua_istable(state, -1)) lua_getfield(state, LUA_REGISTRYINDEX, "tolua_ubox");
    if (lua_istable(state, -1)) {
        lua_pushlightuserdata(state, object);
        lua_rawget(state, -2);
        if (lua_isuserdata(state, -1)) detach_userdata(state, -1);
    }
    lua_settop(state, top);
}

void push_field_reference(lua_State* state, int owner_index, void* field, const char* type) {
    if (owner_index < 0) owner_index = lua_gettop(state) + owner_index + 1;
    tolua_pushusertype(state, field, type);
    if (!lua_isuserdata(state, -1)) return;
    push_field_owners(state);
    lua_pushvalue(state, -2);
    lua_pushvalue(state, owner_index);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

}  // namespace ae
