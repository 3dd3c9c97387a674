// Controller functions whose shape the generator cannot express. The shared maps reach scripts as
// new tables, copied at the call because the platform may replace the maps' content at any time;
// a message to the platform is sent only when the script's value became a map, since there is
// nothing to send otherwise. Included by the generated module only; the functions below replace
// the generated ones of the same names.
#pragma once

#include <string>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/luavm/lua_table_conversion.h"
#include "engine/bindings/binding_support.h"

namespace ae {

// The argument check of a controller method that takes `values` script values: true when the call
// fits, otherwise the argument error is logged.
inline bool check_controller_call(lua_State* state, int values, const char* function) {
    tolua_Error error{};
    bool fits = tolua_isusertype(state, 1, "ae::ARApplicationController", 0, &error) != 0;
    for (int index = 2; fits && index < 2 + values; ++index) fits = tolua_isscriptvalue(state, index, &error) != 0;
    if (fits && tolua_isnoobj(state, 2 + values, &error)) return true;
    const std::string message = std::string("#ferror in function '") + function + "'.";
    report_binding_error(state, message.c_str(), &error);
    return false;
}

// The controller in argument 1, or null after the self error has been logged.
inline ARApplicationController* controller_self(lua_State* state, const char* function) {
    auto* self = static_cast<ARApplicationController*>(tolua_tousertype(state, 1, nullptr));
    if (self == nullptr) {
        const std::string message = std::string("invalid 'self' in function '") + function + "'";
        report_binding_error(state, message.c_str(), nullptr);
    }
    return self;
}

inline int push_controller_map(lua_State* state, MapData ARApplicationController::*map, const char* function) {
    if (!check_controller_call(state, 0, function)) return 0;
    ARApplicationController* self = controller_self(state, function);
    if (self == nullptr) return 1;
    // Reading the maps while no case is loaded is logged as every use of the missing case handler
    // is; the copy is handed out all the same.
    self->get_lua_handler();
    mapdata_to_lua_table(state, &(self->*map));
    return 1;
}

}  // namespace ae

#define TOLUA_DISABLE_tolua_ae_core_ae_ARApplicationController_environment00
#define TOLUA_DISABLE_tolua_ae_core_ae_ARApplicationController_native_data_pipe00
#define TOLUA_DISABLE_tolua_ae_core_ae_ARApplicationController_send_message_to_native00

static int tolua_ae_core_ae_ARApplicationController_environment00(lua_State* state) {
    return ::ae::push_controller_map(state, &::ae::ARApplicationController::environment, "environment");
}

static int tolua_ae_core_ae_ARApplicationController_native_data_pipe00(lua_State* state) {
    return ::ae::push_controller_map(state, &::ae::ARApplicationController::native_data_pipe, "native_data_pipe");
}

static int tolua_ae_core_ae_ARApplicationController_send_message_to_native00(lua_State* state) {
    if (!::ae::check_controller_call(state, 1, "send_message_to_native")) return 0;
    const script_table message = tolua_toscripttable(state, 2, 0);
    ::ae::ARApplicationController* self = ::ae::controller_self(state, "send_message_to_native");
    if (self == nullptr) return 1;
    if (const ::ae::MapData* map = message) self->send_message_to_native(*map);
    return 0;
}
