// One script VM: an executor with its state, the message handler working on that state and the
// script utilities; plus the loaders that scripts call for case and template modules.
#pragma once

#include <memory>
#include <string>

#include "engine/base/luavm/lua_executor.h"

namespace ae {

class LuaHandler;
class LuaUtils;

class ARScriptVM {
public:
    ARScriptVM();
    // Deletes the handler (its bridge handlers go with it) before closing the state.
    ~ARScriptVM();
    ARScriptVM(const ARScriptVM&) = delete;
    ARScriptVM& operator=(const ARScriptVM&) = delete;

    // Runs the module file `name` under the case folder; failures show only in the log.
    void require(const std::string& name);
    // Runs the module file `name` under the template folder, in the case VM, with the scripts'
    // table _TEMPLETE_ENV as its environment.
    void templete_require(const std::string& name);
    bool do_string(const std::string& text);
    // Cuts off what the scripts of this VM hold of `object`, registered as `type`: the engine is
    // about to delete it.
    void forget_object(void* object, const char* type);

    LuaExecutor* get_lua_executor() const { return _executor.get(); }
    LuaHandler* get_lua_handler() const { return _handler.get(); }
    LuaUtils* get_lua_utils() const { return _utils.get(); }

private:
    std::unique_ptr<LuaExecutor> _executor;
    std::unique_ptr<LuaHandler> _handler;
    std::unique_ptr<LuaUtils> _utils;
};

}  // namespace ae
