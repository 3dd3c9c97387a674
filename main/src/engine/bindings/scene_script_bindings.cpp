// Opens the generated scene module (script nodes, rays, hit testing) in a script state.
#include <tolua++.h>

#include "engine/bindings/script_bindings.h"

int tolua_ae_scene_open(lua_State* state);

namespace ae {

int open_scene_script_bindings(lua_State* state) {
    tolua_ae_scene_open(state);
    return 1;
}

}  // namespace ae
