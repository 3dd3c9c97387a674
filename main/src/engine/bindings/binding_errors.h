// How the binding modules report misuse: every error becomes one line of the engine log and the
// call returns normally, so a script error never unwinds through engine code.
#pragma once

#include <string>

struct lua_State;
struct tolua_Error;

namespace ae {

// Logs "Lua error::<text>" at ERROR under the default module, through the application's error
// line (which makes no application).
void print_script_error(const std::string& text);

// Stands in for the runtime's raising tolua_error. `message` is what the generated binding
// passes; `error` is null for the self error. Returns the binding's result count: 1 after the
// self error (the script then receives the call's last argument), 0 otherwise.
int report_binding_error(lua_State* state, const char* message, const tolua_Error* error);

}  // namespace ae
