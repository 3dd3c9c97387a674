// Scenes, nodes, cameras, materials, entities, components, sessions and their controllers die while
// scripts still hold them. Every binding that takes one of them (as self or as an argument, the
// key-value functions of their base included) first runs its arguments past the table of live
// wrappers: a userdata whose object is gone is cut off for good in that state, so self then meets
// the self error and an argument the check error, instead of freed memory.
// Included by the generated modules only; the generation hooks emit the call.
#pragma once

struct lua_State;

namespace ae {

void cut_off_dead_wrappers(lua_State* state);

}  // namespace ae
