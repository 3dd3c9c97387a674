#include "engine/bindings/live_wrapper_bindings.h"

#include <tolua++.h>

#include "engine/base/luavm/script_userdata.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

namespace {

struct WrapperType {
    const char* name;
    WrapperKind kind;
};

// Const and plain metatables are distinct, so both spellings are listed.
constexpr WrapperType kWrapperTypes[] = {
    {"ae::ARNode", WrapperKind::Node},         {"const ae::ARNode", WrapperKind::Node},
    {"ae::ARCamera", WrapperKind::Camera},     {"const ae::ARCamera", WrapperKind::Camera},
    {"ae::ARScene", WrapperKind::Scene},       {"const ae::ARScene", WrapperKind::Scene},
    {"ae::ARMaterial", WrapperKind::Material}, {"const ae::ARMaterial", WrapperKind::Material},
    {"ae::InputController", WrapperKind::InputController},
    {"const ae::InputController", WrapperKind::InputController},
    {"ae::TouchController", WrapperKind::TouchController},
    {"const ae::TouchController", WrapperKind::TouchController},
    {"ae::GestureController", WrapperKind::GestureController},
    {"const ae::GestureController", WrapperKind::GestureController},
    {"ae::RayCaster", WrapperKind::RayCaster},
    {"const ae::RayCaster", WrapperKind::RayCaster},
    {"ae::Joystick", WrapperKind::Joystick},
    {"const ae::Joystick", WrapperKind::Joystick},
    {"ae::Entity", WrapperKind::Entity},       {"const ae::Entity", WrapperKind::Entity},
    {"ae::BaseComponent", WrapperKind::Component}, {"const ae::BaseComponent", WrapperKind::Component},
    {"ae::ARMediaSession", WrapperKind::MediaSession},
    {"ae::ARAnimationSession", WrapperKind::AnimationSession},
    {"ae::ARMediaController", WrapperKind::MediaController},
    {"ae::ARAnimationController", WrapperKind::AnimationController},
};

// The kind of wrapper the userdata at `index` is typed as, or false for any other value.
bool wrapper_kind_at(lua_State* state, int index, WrapperKind& kind) {
    if (!lua_getmetatable(state, index)) return false;
    bool found = false;
    for (const WrapperType& type : kWrapperTypes) {
        luaL_getmetatable(state, type.name);
        found = lua_rawequal(state, -1, -2) != 0;
        lua_pop(state, 1);
        if (found) {
            kind = type.kind;
            break;
        }
    }
    lua_pop(state, 1);
    return found;
}

}  // namespace

void cut_off_dead_wrappers(lua_State* state) {
    const int top = lua_gettop(state);
    for (int index = 1; index <= top; ++index) {
        if (lua_type(state, index) != LUA_TUSERDATA) continue;
        WrapperKind kind;
        if (!wrapper_kind_at(state, index, kind)) continue;
        void* object = *static_cast<void**>(lua_touserdata(state, index));
        if (object != nullptr) {
            if (is_live_wrapper(object, kind)) continue;
            detach_userdata(state, index);
        }
        // Self stays a cut-off userdata (the self error); an argument, dead now or cut off by an
        // earlier call, becomes a value no check accepts, so the call reports the check error.
        if (index > 1) {
            lua_pushboolean(state, 0);
            lua_replace(state, index);
        }
    }
}

}  // namespace ae
