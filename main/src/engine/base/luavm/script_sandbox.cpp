#include "engine/base/luavm/script_sandbox.h"

#include <lua.hpp>

#include <string>
#include <vector>

namespace ae {

namespace {

// What a script may still ask the binding runtime: nothing here casts, changes ownership or
// sets peers.
constexpr const char* kKeptToluaFunctions[] = {"type", "isnull"};

// Metamethods, collectors and the accessor tables of a type.
bool is_machinery(lua_State* state, int key) {
    if (lua_type(state, key) != LUA_TSTRING) return false;
    const char* name = lua_tostring(state, key);
    return name[0] == '.' || (name[0] == '_' && name[1] == '_');
}

// The __index of an engine type's metatable, in front of the runtime's own (upvalue 1).
int index_engine_object(lua_State* state) {
    if (is_machinery(state, 2)) return 0;
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, 2, 1);
    return 1;
}

// A script's class table: a stand-in that reads through to the real one (upvalue 1).
int index_class(lua_State* state) {
    if (is_machinery(state, 2)) return 0;
    lua_gettable(state, lua_upvalueindex(1));
    return 1;
}

int refuse_class_change(lua_State* state) {
    return luaL_error(state, "engine classes cannot be changed by scripts");
}

// Calling a class table constructs through its ".call", given the stand-in as the class.
int call_class(lua_State* state) {
    lua_pushstring(state, ".call");
    lua_rawget(state, lua_upvalueindex(1));
    if (!lua_isfunction(state, -1)) return luaL_error(state, "attempt to call a class table");
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

void restrict_tolua(lua_State* state) {
    lua_getglobal(state, "tolua");
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    lua_newtable(state);
    for (const char* name : kKeptToluaFunctions) {
        lua_getfield(state, -2, name);
        lua_setfield(state, -2, name);
    }
    lua_setglobal(state, "tolua");
    lua_pop(state, 1);
}

// The runtime files every metatable of a type in the registry as metatable -> type name. Pushes
// an array of them (the registry must not grow while it is traversed).
int push_engine_metatables(lua_State* state) {
    lua_newtable(state);
    int count = 0;
    lua_pushnil(state);
    while (lua_next(state, LUA_REGISTRYINDEX)) {
        if (lua_istable(state, -2) && lua_type(state, -1) == LUA_TSTRING) {
            lua_pushvalue(state, -2);
            lua_rawseti(state, -4, ++count);
        }
        lua_pop(state, 1);
    }
    return count;
}

void protect_metatable(lua_State* state, int metatable) {
    lua_pushstring(state, "__metatable");
    lua_pushboolean(state, 0);
    lua_rawset(state, metatable);
    lua_pushstring(state, "__index");
    lua_pushstring(state, "__index");
    lua_rawget(state, metatable);
    lua_pushcclosure(state, index_engine_object, 1);
    lua_rawset(state, metatable);
}

// Pushes the stand-in for the class table at `metatable`, filed under the same type name so the
// runtime's class checks (static functions, constructors) accept it.
void push_class_stand_in(lua_State* state, int metatable) {
    lua_newtable(state);
    lua_newtable(state);
    lua_pushvalue(state, metatable);
    lua_pushcclosure(state, index_class, 1);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, refuse_class_change);
    lua_setfield(state, -2, "__newindex");
    lua_pushvalue(state, metatable);
    lua_pushcclosure(state, call_class, 1);
    lua_setfield(state, -2, "__call");
    lua_pushboolean(state, 0);
    lua_setfield(state, -2, "__metatable");
    lua_setmetatable(state, -2);
    lua_pushvalue(state, -1);
    lua_pushvalue(state, metatable);
    lua_rawget(state, LUA_REGISTRYINDEX);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

bool is_engine_metatable(lua_State* state, int index) {
    lua_pushvalue(state, index);
    lua_rawget(state, LUA_REGISTRYINDEX);
    bool registered = lua_type(state, -1) == LUA_TSTRING;
    lua_pop(state, 1);
    return registered;
}

// Puts stand-ins in place of the class tables in the module table at `module` and the modules
// nested in it; `seen` (a table at its index) guards against tables met twice.
void replace_class_tables(lua_State* state, int module, int seen) {
    lua_pushvalue(state, module);
    lua_rawget(state, seen);
    bool visited = lua_toboolean(state, -1);
    lua_pop(state, 1);
    if (visited) return;
    lua_pushvalue(state, module);
    lua_pushboolean(state, 1);
    lua_rawset(state, seen);
    std::vector<std::string> classes;
    std::vector<std::string> modules;
    lua_pushnil(state);
    while (lua_next(state, module)) {
        if (lua_type(state, -2) == LUA_TSTRING && lua_istable(state, -1)) {
            (is_engine_metatable(state, -1) ? classes : modules).push_back(lua_tostring(state, -2));
        }
        lua_pop(state, 1);
    }
    for (const std::string& name : classes) {
        lua_pushstring(state, name.c_str());
        lua_pushstring(state, name.c_str());
        lua_rawget(state, module);
        push_class_stand_in(state, lua_gettop(state));
        lua_remove(state, -2);
        lua_rawset(state, module);
    }
    for (const std::string& name : modules) {
        lua_pushstring(state, name.c_str());
        lua_rawget(state, module);
        replace_class_tables(state, lua_gettop(state), seen);
        lua_pop(state, 1);
    }
}

}  // namespace

void seal_engine_types(lua_State* state) {
    restrict_tolua(state);
    // Listed before the stand-ins exist, which are filed in the registry the same way.
    int count = push_engine_metatables(state);
    int metatables = lua_gettop(state);
    lua_newtable(state);
    replace_class_tables(state, LUA_GLOBALSINDEX, lua_gettop(state));
    lua_pop(state, 1);
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(state, metatables, i);
        protect_metatable(state, lua_gettop(state));
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

}  // namespace ae
