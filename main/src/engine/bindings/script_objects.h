// Ownership of the objects that bindings hand to scripts. Only an object that a script made
// (through a constructor, or as the copy a binding returns by value) may be destroyed from a
// script; everything else belongs to the engine. A script that destroys an object it owns also
// empties its userdata, so a later use meets a null self instead of freed memory.
#pragma once

#include <typeinfo>

#include "engine/base/luavm/script_userdata.h"

struct lua_State;

namespace ae {

// Records an object made for a script; the type guards against a script destroying the object
// through a userdata of another type at the same address (a matrix and its first column).
void remember_script_object(const void* object, const std::type_info& type);

// Forgets the object; false when it was not made for a script as that type.
bool forget_script_object(const void* object, const std::type_info& type);

// True when the userdata at `index` carries the metatable of `const_type_name` ("const ae::...").
bool holds_const_object(lua_State* state, int index, const char* const_type_name);

// Logs that a script's delete of an object it does not own was refused.
void refuse_script_delete(const char* type_name);

template <class T>
T* made_by_script(T* object) {
    remember_script_object(object, typeid(T));
    return object;
}

// Objects made by a script's `new` belong to it until it deletes them; those it never deletes are
// freed when its state closes, as the state's other objects are. `destroy` frees one of them.
void keep_until_state_closes(lua_State* state, void* object, void (*destroy)(void*));
// The script deleted the object itself.
void release_from_state(lua_State* state, void* object);

// The collector of Lua-owned objects.
template <class T>
void collect_script_object(T* object) {
    forget_script_object(object, typeid(T));
    delete object;
}

template <class T>
T* made_by_script_until_close(lua_State* state, T* object) {
    keep_until_state_closes(state, made_by_script(object),
                            [](void* kept) { collect_script_object(static_cast<T*>(kept)); });
    return object;
}

// `delete` from a script on the object in the userdata at index 1.
template <class T>
void delete_script_object(lua_State* state, T* object, const char* type_name) {
    if (!forget_script_object(object, typeid(T))) {
        refuse_script_delete(type_name);
        return;
    }
    release_from_state(state, object);
    detach_userdata(state, 1);
    delete object;
}

}  // namespace ae
