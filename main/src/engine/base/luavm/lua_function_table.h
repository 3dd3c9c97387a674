// Script functions that native code keeps by number. Each state holds its own table in its
// registry, so numbers belong to the state that gave them out.
#pragma once

struct lua_State;

namespace ae {

// The registry key of a state's function table.
extern const char* const lua_function_table_key;

// Keeps the function at `index` in the state's function table and returns its number (1, 2, ...
// per state), or -1 when the value is not a function. The stack is left as it was.
int lua_ref_function(lua_State* state, int index);

// Pushes the function table's entry for `number` (nil when there is none).
void push_lua_ref_function(lua_State* state, int number);

}  // namespace ae
