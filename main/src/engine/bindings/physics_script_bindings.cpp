// The physics module has no types yet; opening it only prepares the binding runtime.
#include <tolua++.h>

#include "engine/bindings/script_bindings.h"

namespace ae {

int open_physics_script_bindings(lua_State* state) {
    tolua_open(state);
    return 1;
}

}  // namespace ae
