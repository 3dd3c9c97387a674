// Pushing the arguments of native-to-script calls as their format strings describe them.
#pragma once

#include <cstdarg>

struct lua_State;

namespace ae {

class BorrowedObjects;

// Short format: pushes the arguments and returns how many values were pushed.
int push_short_format_arguments(lua_State* state, const char* format, va_list args);

// Typed format: pushes the arguments and returns how many values were pushed, or -1 (after
// logging, with nothing left pushed) when a named user type is not registered in the state or the
// stack cannot grow. Objects named by user type are lent through `borrowed`: they belong to the
// caller and are valid for the call only.
int push_typed_format_arguments(lua_State* state, const char* format, va_list args, BorrowedObjects& borrowed);

}  // namespace ae
