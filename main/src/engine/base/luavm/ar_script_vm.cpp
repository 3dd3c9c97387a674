/*
 * Owns one script VM as three parts created in order: the executor with its state, a handler bound
 * to that state, and the utilities. Teardown deletes the handler before closing the state it uses.
 * The loaders resolve a module name only inside the case or template folder. Template modules run
 * in the case VM, inside the template's environment.
 */
#include "engine/base/luavm/ar_script_vm.h"

#include "engine/base/assets/resource_paths.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/base/luavm/lua_utils.h"
#include "engine/base/luavm/script_files.h"
#include "engine/base/luavm/script_host.h"
#include "engine/base/luavm/script_userdata.h"
#include "engine/base/utils/file_utils.h"
#include "engine/log/log.h"

namespace ae {

ARScriptVM::ARScriptVM()
    : _executor(std::make_unique<LuaExecutor>()),
      _handler(std::make_unique<LuaHandler>(_executor->get_state())),
      _utils(std::make_unique<LuaUtils>()) {}

ARScriptVM::~ARScriptVM() {
    // The handler goes first so nothing of it runs against a closed state.
    _handler.reset();
    _executor->close();
    _executor.reset();
    _utils.reset();
}

void ARScriptVM::require(const std::string& name) {
    if (name.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARScriptVM::require failed, empty file name\n");
        return;
    }
    std::string path;
    // A name that does not resolve inside the case folder is refused with a log line, and nothing
    // runs.
    if (!resolve_inside_folder(ResourcePaths::get_instance()->get_base_path(), name, path)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARScriptVM::require: no module '%s' in the case folder\n", name.c_str());
        return;
    }
    _executor->do_file(path);
}

void ARScriptVM::templete_require(const std::string& name) {
    if (name.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARScriptVM::require failed, empty file name\n");
        return;
    }
    std::string body;
    std::string path;
    // A template file that is missing or outside the folder leaves the body empty, so only the
    // environment switch runs.
    if (resolve_inside_folder(ResourcePaths::get_instance()->get_template_path(), name, path)) {
        read_file_to_string(path.c_str(), body);
    }
    const std::string text = "setfenv(1, _TEMPLETE_ENV)\n" + body;
    // Template modules live in the case's state, where the template's environment table is.
    if (ARScriptVM* case_vm = script_host_case_vm()) case_vm->do_string(text);
}

bool ARScriptVM::do_string(const std::string& text) { return _executor->do_string(text); }

void ARScriptVM::forget_object(void* object, const char* type) {
    lua_State* state = _executor->get_state();
    // No state means nothing is left to detach.
    if (!state) return;
    // The state is locked while the userdata is detached from it.
    LuaStateLock lock(state);
    detach_object_userdata(state, object, type);
}

}  // namespace ae
