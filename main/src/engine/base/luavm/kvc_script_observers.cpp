// Key-value coding calls its observers, which are script functions, through the case VM's
// message handler; this caller is installed when the library loads, as key-value coding sits
// below the script VM and does not include it.
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/luavm/script_host.h"
#include "engine/base/utils/kvc_observer_caller.h"

namespace ae {

namespace {

class ScriptObserverCaller final : public KVCObserverCaller {
public:
    void call(int id, const char* format, const char* key, int before, int after) override {
        invoke(id, format, key, before, after);
    }
    void call(int id, const char* format, const char* key, double before, double after) override {
        invoke(id, format, key, before, after);
    }
    void call(int id, const char* format, const char* key, const char* before, const char* after) override {
        invoke(id, format, key, before, after);
    }
    void call(int id, const char* format, const char* key, const void* before, const void* after) override {
        invoke(id, format, key, before, after);
    }

private:
    // Without a case VM there is no one to call; the lookup logs that.
    template <typename T>
    static void invoke(int id, const char* format, const char* key, T before, T after) {
        if (LuaHandler* handler = script_host_lua_handler()) handler->invoke_lua_callback(id, format, key, before, after);
    }
};

ScriptObserverCaller s_caller;

[[maybe_unused]] const bool s_installed = [] {
    set_kvc_observer_caller(&s_caller);
    return true;
}();

}  // namespace

}  // namespace ae
