// What the scripting layer needs of the application controller: the current case VM and the
// platform's preference store. The controller sits above this layer, so it installs these
// lookups when it is made instead of being included from here.
#pragma once

#include <functional>

namespace ae {

class ARScriptVM;
class LuaHandler;
class ARPreferenceInterface;

struct ScriptHost {
    std::function<ARScriptVM*()> case_vm;
    std::function<ARPreferenceInterface*()> preference;
};

// Replaces the installed lookups; an empty host removes them.
void set_script_host(ScriptHost host);

// Null when there is no case VM.
ARScriptVM* script_host_case_vm();
// The case VM's handler; logs "lua_handler is nullptr!" and returns null when there is no case VM.
LuaHandler* script_host_lua_handler();
// Null when the platform installed none.
ARPreferenceInterface* script_host_preference();

}  // namespace ae
