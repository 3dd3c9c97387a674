/*
 * Formats binding misuse into one log line and hands back the result count that the generated
 * binding returns.
 */
#include "engine/bindings/binding_errors.h"

#include <tolua++.h>

#include "engine/base/application/ar_application.h"

namespace ae {

void print_script_error(const std::string& text) { ARApplication::print_lua_error(text); }

int report_binding_error(lua_State* state, const char* message, const tolua_Error* error) {
    std::string text = std::string("#ferror in function '") + message + "'";
    if (error == nullptr) {
        print_script_error(text);
        return 1;
    }
    text += "|argument type:";
    text += error->type != nullptr ? error->type : "";
    // For example "#ferror in function 'f'|argument type:number|argument #2|" followed by a
    // newline.
    text += "|argument #" + std::to_string(error->index) + "|\n";
    print_script_error(text);
    return 0;
}

}  // namespace ae
