/*
 * Guards the application's handler setters against functions taken from a script VM other than the
 * one the application calls through.
 */
#include "engine/bindings/application_handlers.h"

#include <string>

#include "engine/base/application/ar_base_application.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/bindings/binding_errors.h"

namespace ae {

bool accepts_handler_from(lua_State* state, const ARBaseApplication* application, const char* setter) {
    LuaHandler* handler = application->get_lua_handler();
    if (handler == nullptr || same_lua_state(handler->get_lua_state(), state)) return true;
    print_script_error(std::string(setter) + " refused: the application belongs to another script VM");
    return false;
}

}  // namespace ae
