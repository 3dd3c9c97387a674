// The hit queries of the ray caster as scripts call them: they answer the table that the hit
// result builds, which the generator cannot express. Included by the generated module only; the
// functions below replace the generated ones of the same names.
#pragma once

#include <string>

#include "engine/bindings/binding_support.h"
#include "engine/input/hit_result.h"
#include "engine/input/ray_caster.h"

#define TOLUA_DISABLE_tolua_scene_ae_RayCaster_get_hit_result00
#define TOLUA_DISABLE_tolua_scene_ae_RayCaster_get_hud_hit_result00

namespace ae {

using HitQuery = std::unique_ptr<HitResult> (RayCaster::*)(const Ray&, const std::string&);

// (caster, ray, query name) as the generated checks would take them.
inline int push_hit_query(lua_State* tolua_S, HitQuery query, const char* name) {
    tolua_Error tolua_err;
    if (!tolua_isusertype(tolua_S, 1, "ae::RayCaster", 0, &tolua_err) ||
        (tolua_isvaluenil(tolua_S, 2, &tolua_err) || !tolua_isusertype(tolua_S, 2, "const ae::Ray", 0, &tolua_err)) ||
        !tolua_iscppstring(tolua_S, 3, 0, &tolua_err) || !tolua_isnoobj(tolua_S, 4, &tolua_err)) {
        const std::string message = std::string("#ferror in function '") + name + "'.";
        tolua_error(tolua_S, message.c_str(), &tolua_err);
    }
    auto* self = static_cast<RayCaster*>(tolua_tousertype(tolua_S, 1, 0));
    const auto* ray = static_cast<const Ray*>(tolua_tousertype(tolua_S, 2, 0));
    const std::string query_name = tolua_tocppstring(tolua_S, 3, 0);
    if (!self) {
        const std::string message = std::string("invalid 'self' in function '") + name + "'";
        tolua_error(tolua_S, message.c_str(), nullptr);
    }
    push_hit_result_to_lua((self->*query)(*ray, query_name), tolua_S);
    return 1;
}

}  // namespace ae

static int tolua_scene_ae_RayCaster_get_hit_result00(lua_State* tolua_S) {
    return ::ae::push_hit_query(tolua_S, &::ae::RayCaster::get_hit_result, "get_hit_result");
}

static int tolua_scene_ae_RayCaster_get_hud_hit_result00(lua_State* tolua_S) {
    return ::ae::push_hit_query(tolua_S, &::ae::RayCaster::get_hud_hit_result, "get_hud_hit_result");
}
