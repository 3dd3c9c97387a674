// The two rotation switches of a scene, registered by the physics module too: they take anything,
// report nothing and do nothing, so they have no argument check at all. Included by the generated
// module only; the functions below replace the generated ones of the same names.
#pragma once

#include "engine/bindings/binding_support.h"

#define TOLUA_DISABLE_tolua_physics_ae_ARScene_enable_only_rotate_vertical00
#define TOLUA_DISABLE_tolua_physics_ae_ARScene_enable_only_rotate_horizontal00

static int tolua_physics_ae_ARScene_enable_only_rotate_vertical00(lua_State*) { return 0; }
static int tolua_physics_ae_ARScene_enable_only_rotate_horizontal00(lua_State*) { return 0; }
