#include "engine/base/luavm/script_binding_openers.h"

#include <mutex>

namespace ae {

namespace {

struct OpenerSlot {
    std::mutex mutex;
    std::vector<ScriptBindingOpener> openers;
};

// Made on first use, because the bindings hand their openers in from a static initialiser of
// their own, which may run before this file's.
OpenerSlot& slot() {
    static OpenerSlot* instance = new OpenerSlot();
    return *instance;
}

}  // namespace

void set_script_binding_openers(std::vector<ScriptBindingOpener> openers) {
    std::lock_guard<std::mutex> lock(slot().mutex);
    slot().openers = std::move(openers);
}

void open_script_bindings(lua_State* state) {
    std::vector<ScriptBindingOpener> openers;
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        openers = slot().openers;
    }
    for (ScriptBindingOpener opener : openers) opener(state);
}

}  // namespace ae
