#include "engine/bindings/script_objects.h"

#include <tolua++.h>

#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/bindings/binding_errors.h"

namespace ae {

namespace {

// Several script states may run on different threads, so the record is shared and locked.
std::mutex& objects_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<const void*, std::type_index>& script_objects() {
    static std::unordered_map<const void*, std::type_index> objects;
    return objects;
}

// Clears `table[address]` when the table at the top of the stack holds the userdata at `index`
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

void remember_script_object(const void* object, const std::type_info& type) {
    std::lock_guard<std::mutex> lock(objects_mutex());
    script_objects().insert_or_assign(object, std::type_index(type));
}

bool forget_script_object(const void* object, const std::type_info& type) {
    std::lock_guard<std::mutex> lock(objects_mutex());
    auto& objects = script_objects();
    auto found = objects.find(object);
    if (found == objects.end() || found->second != std::type_index(type)) return false;
    objects.erase(found);
    return true;
}

void detach_userdata(lua_State* state, int index) {
    if (index < 0) index = lua_gettop(state) + index + 1;
    auto* box = static_cast<void**>(lua_touserdata(state, index));
    if (box == nullptr || *box == nullptr) return;
    void* address = *box;

    // The runtime collects an object whose address is registered in its "tolua_gc" table.
    lua_pushstring(state, "tolua_gc");
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1)) {
        lua_pushlightuserdata(state, address);
        lua_pushnil(state);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);

    // The runtime hands out one userdata per address, found through the "tolua_ubox" table of the
    // class's metatable (or of the registry); a new object at this address must get a new one.
    if (lua_getmetatable(state, index)) {
        lua_pushstring(state, "tolua_ubox");
        lua_rawget(state, -2);
        drop_box_entry(state, address, index);
        lua_pop(state, 1);
    }
    lua_pushstring(state, "tolua_ubox");
    lua_rawget(state, LUA_REGISTRYINDEX);
    drop_box_entry(state, address, index);

    *box = nullptr;
}

bool holds_const_object(lua_State* state, int index, const char* const_type_name) {
    if (!lua_getmetatable(state, index)) return false;
    luaL_getmetatable(state, const_type_name);
    const bool same = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return same;
}

void refuse_script_delete(const char* type_name) {
    print_script_error(std::string("delete refused: this ") + type_name + " is not owned by the script");
}

}  // namespace ae
