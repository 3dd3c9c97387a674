// Opens the generated scene module (scenes, nodes, records, geometry, containers) in a script
// state.
#include <tolua++.h>

#include "engine/bindings/script_bindings.h"

int tolua_scene_open(lua_State* state);

namespace ae {

int open_scene_script_bindings(lua_State* state) { return tolua_scene_open(state); }

}  // namespace ae
