// Scenes, nodes, cameras and materials die while scripts still hold them. Every binding that takes
// one of them (as self or as an argument) first runs its arguments past the table of live
// wrappers: a userdata whose object is gone is cut off for good in that state, so self then meets
// the self error and an argument the check error, instead of freed memory. Included by the
// generated modules only; the generation hooks emit the call.
#pragma once

#include <type_traits>

#include "engine/base/utils/kvc.h"

struct lua_State;

namespace ae {

void cut_off_dead_wrappers(lua_State* state);

// The key-value functions receive the raw object pointer as a KVC: a class given the script base
// KVC must have it as its first base, at the object's own address.
template <class T>
void check_kvc_first_base(const T& object) {
    static_assert(std::is_base_of_v<KVC, T>, "a class with the script base KVC must derive from KVC");
    (void)object;
}

}  // namespace ae
