// Included by the generated binding modules only, after tolua++.h (the module .pkg includes it
// first). The stock runtime raises a Lua error on misuse and frees whatever `delete` is handed;
// the engine logs instead and lets scripts destroy only what they made. The generation hooks
// (hooks.lua) emit calls to the helpers below.
#pragma once

#include <tolua++.h>

#include <memory>

#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_table_conversion.h"
#include "engine/bindings/binding_errors.h"
#include "engine/bindings/saturating_cast.h"
#include "engine/bindings/script_objects.h"

#undef Mtolua_new
#undef Mtolua_delete
#define Mtolua_new(EXP) ::ae::made_by_script(new EXP)
#define Mtolua_delete(EXP) ::ae::collect_script_object(EXP)
// `new` (the generation hooks use it there): the script owns the object until it deletes it, or
// until its state closes.
#define AE_SCRIPT_NEW_KEPT(EXP) ::ae::made_by_script_until_close(tolua_S, new EXP)

// Every use in generated code is a statement that ends the binding (the argument error, the self
// error, the field setter's type error), so the report's result count becomes the return value.
#define tolua_error(state, message, error) return ::ae::report_binding_error(state, message, error)

// The argument kinds `script_function` and `script_table` (declared in the generation hooks):
// any value but nil passes their check, a left-out argument too.
inline int tolua_isscriptvalue(lua_State* state, int index, tolua_Error* error) {
    if (lua_gettop(state) < index || !lua_isnil(state, index)) return 1;
    error->index = index;
    error->array = 0;
    error->type = "value";
    return 0;
}

// The binding receives the number under which the state keeps the function, -1 for a value that
// is not a function.
using script_function = int;

inline int tolua_isscriptfunction(lua_State* state, int index, int, tolua_Error* error) {
    return tolua_isscriptvalue(state, index, error);
}

inline script_function tolua_toscriptfunction(lua_State* state, int index, int) {
    return ::ae::lua_ref_function(state, index);
}

namespace ae {

// The binding receives a new map converted from a table (null for any other value); it owns the
// map and frees it when it returns, whichever way, so an early return (the self error) leaks
// nothing. The engine operation sees a plain pointer.
class ScriptTable {
public:
    explicit ScriptTable(MapData* map) : _map(map) {}
    operator MapData*() const { return _map.get(); }

private:
    std::unique_ptr<MapData> _map;
};

}  // namespace ae

using script_table = ::ae::ScriptTable;

inline int tolua_isscripttable(lua_State* state, int index, int, tolua_Error* error) {
    return tolua_isscriptvalue(state, index, error);
}

inline script_table tolua_toscripttable(lua_State* state, int index, int) {
    return script_table(::ae::lua_table_to_mapdata(state, index));
}

namespace ae {

// Integral arguments and fields: the script's number truncated toward zero, saturated.
template <class T>
T script_integer(lua_State* state, int index, lua_Number fallback) {
    return saturating_cast<T>(tolua_tonumber(state, index, fallback));
}

// Pushes a Lua-owned copy of `value` as `type`.
template <class T>
void push_script_copy(lua_State* state, const T& value, const char* type) {
    tolua_pushusertype(state, made_by_script(new T(value)), type);
    tolua_register_gc(state, lua_gettop(state));
}

}  // namespace ae
