// Opens the generated module `ae` (base and application bindings) in a script state.
#include <tolua++.h>

#include "engine/bindings/script_bindings.h"

int tolua_ae_core_open(lua_State* state);

namespace ae {

namespace {

// Types the script message handler pushes into scripts and reads back whose classes the module
// does not bind yet; registering the names lets the handler push them meanwhile.
constexpr const char* kUnboundHandlerTypes[] = {"ae::MapData", "ae::TouchEvent", "ae::GestureEvent"};

}  // namespace

int open_base_script_bindings(lua_State* state) {
    tolua_ae_core_open(state);
    for (const char* type : kUnboundHandlerTypes) tolua_usertype(state, type);
    return 1;
}

}  // namespace ae
