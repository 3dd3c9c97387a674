// Included by the generated module only. A function handed to an application's setter is kept in
// the calling script VM under a number, and the application calls that number through the VM it
// is bound to. Taken from any other VM, the number would name some other function there (or
// none), so such a setter call is refused instead.
#pragma once

#include <lua.hpp>

namespace ae {

class ARBaseApplication;

// True when the application is bound to no VM (nothing will call the number) or to the one
// whose state `state` belongs to; otherwise logs the refusal and gives false.
bool accepts_handler_from(lua_State* state, const ARBaseApplication* application, const char* setter);

}  // namespace ae
