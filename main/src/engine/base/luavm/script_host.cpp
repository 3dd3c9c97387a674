/*
 * Keeps the lookups the controller installs behind a lock and answers the scripting layer's
 * queries about the current case VM and preference store, each query copying the host under the
 * lock and calling the lookup after releasing it.
 */
#include "engine/base/luavm/script_host.h"

#include <mutex>

#include "engine/base/luavm/ar_script_vm.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Installed on the render thread, read from the IO thread during loads and from timers.
std::mutex g_host_mutex;
ScriptHost g_host;

// The copy lets callers run a lookup without holding the lock.
ScriptHost current_host() {
    std::lock_guard<std::mutex> lock(g_host_mutex);
    return g_host;
}

}  // namespace

void set_script_host(ScriptHost host) {
    std::lock_guard<std::mutex> lock(g_host_mutex);
    g_host = std::move(host);
}

ARScriptVM* script_host_case_vm() {
    ScriptHost host = current_host();
    // An empty lookup yields null rather than throwing std::bad_function_call.
    return host.case_vm ? host.case_vm() : nullptr;
}

LuaHandler* script_host_lua_handler() {
    ARScriptVM* vm = script_host_case_vm();
    if (!vm) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua_handler is nullptr!\n");
        return nullptr;
    }
    return vm->get_lua_handler();
}

ARPreferenceInterface* script_host_preference() {
    ScriptHost host = current_host();
    return host.preference ? host.preference() : nullptr;
}

}  // namespace ae
