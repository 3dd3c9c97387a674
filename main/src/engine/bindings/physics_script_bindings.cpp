// Opens the generated physics module (worlds, bodies, constraints, anchors) in a script state.
#include <tolua++.h>

#include "engine/bindings/script_bindings.h"

int tolua_physics_open(lua_State* state);

namespace ae {

int open_physics_script_bindings(lua_State* state) { return tolua_physics_open(state); }

}  // namespace ae
