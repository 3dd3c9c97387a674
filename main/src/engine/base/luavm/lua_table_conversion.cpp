/*
 * Copies data between the bridge's MapData and ArrayData and Lua tables, in both directions, each
 * direction holding the state's LuaStateLock. The push direction goes through `push_value`, which
 * recurses into maps and arrays. It either lends stored vector and matrix objects through
 * BorrowedObjects or pushes Lua-owned copies of them. The pull direction, `lua_table_to_mapdata`,
 * walks a table with `fill_map`. That walk turns numbers into floats plus whole-number ints, and
 * keeps a path of enclosing tables to break cycles.
 */
#include "engine/base/luavm/lua_table_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <tolua++.h>

#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/borrowed_objects.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/log/log.h"

namespace ae {

namespace {

constexpr const char* kVec2Type = "ae::ARVec2";
constexpr const char* kVec3Type = "ae::ARVec3";
constexpr const char* kVec4Type = "ae::ARVec4";
constexpr const char* kMat44Type = "ae::ARMat44";

// Pushes one stored value; false (nothing pushed) for kinds scripts do not see or an unregistered
// user type (logged).
template <typename T>
void push_owned_copy(lua_State* state, const T* object, const char* type) {
    // tolua_register_gc makes Lua's collector delete the heap copy, so the script owns it and it
    // outlives the source map.
    tolua_pushusertype(state, new T(*object), type);
    tolua_register_gc(state, lua_gettop(state));
}

bool push_value(lua_State* state, const DataValue& value, bool* type_missing, BorrowedObjects* lent) {
    auto push_user = [&](const auto* object, const char* type) {
        // When the type is not registered, `type_missing` is set, and the caller stops filling the
        // whole table rather than skipping the one entry.
        if (!lua_user_type_registered(state, type)) {
            *type_missing = true;
            return false;
        }
        // With a lender, the stored object itself is handed over, not a copy, and the result is
        // whatever the lender reports.
        if (lent) return lent->push(const_cast<void*>(static_cast<const void*>(object)), type);
        push_owned_copy(state, object, type);
        return true;
    };
    switch (value.get_type()) {
        case DATA_MAP:
            mapdata_to_lua_table(state, value.as_map_data(), lent);
            return true;
        case DATA_INT:
            // Ints reach scripts as Lua numbers, the same as floats.
            lua_pushnumber(state, *value.as_int());
            return true;
        case DATA_STRING:
            // The explicit length keeps embedded zero bytes in the string.
            lua_pushlstring(state, value.as_string()->data(), value.as_string()->size());
            return true;
        case DATA_FLOAT:
            lua_pushnumber(state, *value.as_float());
            return true;
        case DATA_VEC3:
            return push_user(value.as_vec3(), kVec3Type);
        case DATA_VEC4:
            return push_user(value.as_vec4(), kVec4Type);
        case DATA_MAT44:
            return push_user(value.as_mat44(), kMat44Type);
        case DATA_ARRAY:
            arraydata_to_lua_table(state, value.as_array_data(), lent);
            return true;
        // Any other kind pushes nothing and leaves `type_missing` false, so the caller drops only
        // that entry and goes on.
        default:
            return false;
    }
}

// Whole numbers are judged on the script's double. The int goes into the fallback map only when
// it fits in 32 bits: larger values stay floats alone rather than wrapping around.
void put_number(MapData* map, const std::string& key, double number) {
    // Worked values: 3.0000004 stores float 3 and, since it is within 1e-6 of 3, fallback int 3.
    // The value 2.5 stores the float alone. The value 3e9 is whole but above INT32_MAX, so it also
    // stores the float alone.
    map->put_float(key, static_cast<float>(number));
    double whole = std::round(number);
    if (std::fabs(number - whole) < 1e-6 && whole >= INT32_MIN && whole <= INT32_MAX) {
        map->put_fallback_int(key, static_cast<int>(whole));
    }
}

bool put_user_object(lua_State* state, int index, MapData* map, const std::string& key) {
    tolua_Error error;
    const char* types[] = {kVec2Type, kVec3Type, kVec4Type, kMat44Type};
    for (const char* type : types) {
        if (!tolua_isusertype(state, index, type, 0, &error)) continue;
        void* object = tolua_tousertype(state, index, nullptr);
        // Comparing `type` with the constants is pointer identity, which holds because `types`
        // holds those same pointers. A matching userdata with a null object counts as handled but
        // stores nothing.
        if (!object) return true;
        if (type == kVec2Type) map->put_vec2(key, *static_cast<ARVec2*>(object));
        if (type == kVec3Type) map->put_vec3(key, *static_cast<ARVec3*>(object));
        if (type == kVec4Type) map->put_vec4(key, *static_cast<ARVec4*>(object));
        if (type == kMat44Type) map->put_mat44(key, *static_cast<ARMat44*>(object));
        return true;
    }
    // Any other userdata returns false; `fill_map` ignores the result, so such entries are
    // dropped.
    return false;
}

// Fills `map` from the table at `index`. Nested tables are filled in place inside their parent:
// a copied map would leave behind the whole-number ints of the entries below it. `path` holds the
// tables being converted, so a table that contains itself is cut off instead of recursing until
// the native stack runs out.
void fill_map(lua_State* state, int table, MapData& map, std::vector<const void*>& path) {
    // Each nesting level needs stack room for a key and a value. When that room cannot be had, the
    // subtree stays an empty map.
    if (!lua_checkstack(state, LUA_MINSTACK)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua_table_to_mapdata: tables nested too deeply\n");
        return;
    }
    path.push_back(lua_topointer(state, table));
    lua_pushnil(state);
    while (lua_next(state, table) != 0) {
        if (lua_type(state, -2) != LUA_TSTRING) {
            // The first non-string key ends this table's walk. Entries read before it stay in the
            // map, and the popped key and value leave lua_next nothing to resume.
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua_table_to_mapdata : key must be string\n");
            lua_pop(state, 2);
            break;
        }
        size_t length = 0;
        const char* text = lua_tolstring(state, -2, &length);
        std::string key(text, length);
        switch (lua_type(state, -1)) {
            case LUA_TNUMBER:
                put_number(&map, key, lua_tonumber(state, -1));
                break;
            case LUA_TSTRING:
                text = lua_tolstring(state, -1, &length);
                map.put_string(key, std::string(text, length));
                break;
            case LUA_TUSERDATA:
                // The absolute top index is passed because the value sits at the top while
                // lua_next is running.
                put_user_object(state, lua_gettop(state), &map, key);
                break;
            case LUA_TTABLE:
                // Only tables on the current path are refused, so a table reached through two
                // sibling keys is copied twice.
                if (std::find(path.begin(), path.end(), lua_topointer(state, -1)) != path.end()) {
                    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua_table_to_mapdata: table under '%s' contains itself\n",
                           key.c_str());
                    break;
                }
                map.put_map_data(key, MapData());
                fill_map(state, lua_gettop(state), *map.get_map_data(key), path);
                break;
            default:
                break;
        }
        // Only the value is popped; the key must stay for lua_next to find the next entry.
        lua_pop(state, 1);
    }
    path.pop_back();
}

}  // namespace

bool lua_user_type_registered(lua_State* state, const char* type_name) {
    // A user type counts as registered when the registry holds a table under its name. The probe
    // pushes exactly one value, which is popped straight after.
    luaL_getmetatable(state, type_name);
    bool registered = lua_istable(state, -1);
    lua_pop(state, 1);
    if (!registered) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Invalid argument type %s\n", type_name);
    return registered;
}

void mapdata_to_lua_table(lua_State* state, const MapData* data, BorrowedObjects* lent) {
    LuaStateLock lock(state);
    // Exactly one table is always pushed. With null data or no stack room it stays empty; on a
    // missing user type it stays partly filled.
    lua_newtable(state);
    if (!data || !lua_checkstack(state, LUA_MINSTACK)) return;
    for (const auto& [key, value] : data->values()) {
        lua_pushlstring(state, key.data(), key.size());
        bool type_missing = false;
        if (push_value(state, value, &type_missing, lent)) {
            // The key was pushed before the value, so the table sits at -3, and rawset bypasses
            // any metatable.
            lua_rawset(state, -3);
            continue;
        }
        lua_pop(state, 1);
        if (type_missing) return;
    }
}

void arraydata_to_lua_table(lua_State* state, const ArrayData* data, BorrowedObjects* lent) {
    LuaStateLock lock(state);
    lua_newtable(state);
    if (!data || !lua_checkstack(state, LUA_MINSTACK)) return;
    const auto& elements = data->elements();
    for (size_t i = 0; i < elements.size(); ++i) {
        // Keys start at 0: three elements land at keys 0, 1 and 2, so Lua's length operator and
        // ipairs do not see the first one.
        lua_pushnumber(state, static_cast<lua_Number>(i));
        bool type_missing = false;
        if (push_value(state, elements[i], &type_missing, lent)) {
            lua_rawset(state, -3);
            continue;
        }
        lua_pop(state, 1);
        if (type_missing) return;
    }
}

MapData* lua_table_to_mapdata(lua_State* state, int index) {
    LuaStateLock lock(state);
    if (!lua_istable(state, index)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua_table_to_mapdata: lua type at % d is not a table!\n", index);
        return nullptr;
    }
    // A relative index is made absolute because `fill_map` pushes values. With five values on the
    // stack, -1 becomes 5; pseudo-indices such as the registry are kept as they are.
    int table = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
    // The caller receives and owns a new map; null comes back only when the value is not a table.
    auto* map = new MapData();
    std::vector<const void*> path;
    fill_map(state, table, *map, path);
    return map;
}

}  // namespace ae
