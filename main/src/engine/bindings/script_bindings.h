// Openers of the script binding modules; every script state opens all three, in this order.
#pragma once

struct lua_State;

namespace ae {

int open_base_script_bindings(lua_State* state);
int open_scene_script_bindings(lua_State* state);
int open_physics_script_bindings(lua_State* state);

}  // namespace ae
