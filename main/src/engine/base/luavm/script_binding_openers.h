// The openers of the script binding modules. The bindings sit above the script VM (they expose
// the application and the scene to scripts), so they hand their openers in when the library
// loads instead of being included from here; every new script state then opens them in the
// order they were given.
#pragma once

#include <vector>

struct lua_State;

namespace ae {

using ScriptBindingOpener = int (*)(lua_State* state);

// Replaces the openers; an empty list leaves new states without bindings.
void set_script_binding_openers(std::vector<ScriptBindingOpener> openers);
// Runs the openers on the state, in order.
void open_script_bindings(lua_State* state);

}  // namespace ae
