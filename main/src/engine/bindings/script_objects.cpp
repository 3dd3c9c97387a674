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
