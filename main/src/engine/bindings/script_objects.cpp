/*
 * Keeps two records for objects made for scripts. A process-wide map from address to type, behind
 * one mutex, decides whether a script may delete an object: remember_script_object fills it and
 * forget_script_object empties it. A second table, one per state, lists objects to free when that
 * state closes; it lives in a registry userdata whose collector frees whatever is left.
 * holds_const_object only compares metatables and leaves the Lua stack as it found it.
 */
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

}  // namespace

void remember_script_object(const void* object, const std::type_info& type) {
    std::lock_guard<std::mutex> lock(objects_mutex());
    // A record already at the same address is overwritten, so the newest type wins.
    script_objects().insert_or_assign(object, std::type_index(type));
}

bool forget_script_object(const void* object, const std::type_info& type) {
    std::lock_guard<std::mutex> lock(objects_mutex());
    auto& objects = script_objects();
    auto found = objects.find(object);
    // On a type mismatch the record stays, so the object can still be deleted as its recorded
    // type.
    if (found == objects.end() || found->second != std::type_index(type)) return false;
    objects.erase(found);
    return true;
}

bool holds_const_object(lua_State* state, int index, const char* const_type_name) {
    // With no metatable nothing is pushed, so there is nothing to pop.
    if (!lua_getmetatable(state, index)) return false;
    luaL_getmetatable(state, const_type_name);
    const bool same = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return same;
}

namespace {

// Registry entry of a state's kept objects: a userdata holding the table of them, whose collector
// (run when the state closes) frees what is left.
constexpr const char* kKeptObjectsKey = "ae_script_kept_objects";

using KeptObjects = std::unordered_map<void*, void (*)(void*)>;

int free_kept_objects(lua_State* state) {
    auto* kept = *static_cast<KeptObjects**>(lua_touserdata(state, 1));
    for (const auto& [object, destroy] : *kept) destroy(object);
    delete kept;
    return 0;
}

KeptObjects* kept_objects(lua_State* state, bool make) {
    lua_getfield(state, LUA_REGISTRYINDEX, kKeptObjectsKey);
    KeptObjects* kept = lua_isuserdata(state, -1) ? *static_cast<KeptObjects**>(lua_touserdata(state, -1)) : nullptr;
    lua_pop(state, 1);
    // With make false a missing table is not created, so releasing from a state that never kept
    // anything allocates nothing.
    if (kept != nullptr || !make) return kept;
    auto** box = static_cast<KeptObjects**>(lua_newuserdata(state, sizeof(KeptObjects*)));
    *box = kept = new KeptObjects();
    lua_createtable(state, 0, 1);
    lua_pushcfunction(state, &free_kept_objects);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    // The registry holds the box, so its __gc runs only when the state closes, not at a normal
    // collection.
    lua_setfield(state, LUA_REGISTRYINDEX, kKeptObjectsKey);
    return kept;
}

}  // namespace

void keep_until_state_closes(lua_State* state, void* object, void (*destroy)(void*)) {
    (*kept_objects(state, true))[object] = destroy;
}

void release_from_state(lua_State* state, void* object) {
    if (KeptObjects* kept = kept_objects(state, false)) kept->erase(object);
}

void refuse_script_delete(const char* type_name) {
    print_script_error(std::string("delete refused: this ") + type_name + " is not owned by the script");
}

}  // namespace ae
