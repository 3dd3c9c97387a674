// Hands the three binding modules to the script VM when the library loads, before any script
// state is made; the VM sits below the bindings and does not include them.
#include "engine/base/luavm/script_binding_openers.h"
#include "engine/bindings/script_bindings.h"

namespace ae {

namespace {

[[maybe_unused]] const bool s_installed = [] {
    set_script_binding_openers({&open_base_script_bindings, &open_scene_script_bindings, &open_physics_script_bindings});
    return true;
}();

}  // namespace

}  // namespace ae
