// Opens the generated module `ae` (base and application bindings) in a script state.
#include <tolua++.h>

#include "engine/bindings/script_bindings.h"

int tolua_ae_core_open(lua_State* state);

namespace ae {

int open_base_script_bindings(lua_State* state) {
    tolua_ae_core_open(state);
    return 1;
}

}  // namespace ae
