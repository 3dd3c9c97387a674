// The base module registers the user types that the script message handler pushes into scripts
// and reads back from them; the generated module replaces this file and adds their operations.
#include <tolua++.h>

#include "engine/bindings/script_bindings.h"

namespace ae {

namespace {

constexpr const char* kHandlerUserTypes[] = {
    "ae::ARVec2", "ae::ARVec3", "ae::ARVec4", "ae::ARMat44", "ae::MapData", "ae::TouchEvent", "ae::GestureEvent",
};

}  // namespace

int open_base_script_bindings(lua_State* state) {
    tolua_open(state);
    for (const char* type : kHandlerUserTypes) tolua_usertype(state, type);
    return 1;
}

}  // namespace ae
