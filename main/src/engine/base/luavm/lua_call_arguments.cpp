/*
 * Turns a format string and a va_list into Lua stack values for native-to-script calls. The short
 * form knows only d, i and s. The typed form adds booleans, light pointers, tables from ArrayData
 * and MapData, and engine objects named in angle brackets, which are lent through BorrowedObjects.
 * Each recognised letter reads one va_arg in order, so the format must match the arguments.
 */
#include "engine/base/luavm/lua_call_arguments.h"

#include <cstring>
#include <string>

#include <lua.hpp>

#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/borrowed_objects.h"
#include "engine/base/luavm/lua_table_conversion.h"
#include "engine/log/log.h"

namespace ae {

int push_short_format_arguments(lua_State* state, const char* format, va_list args) {
    if (!format) return 0;
    // One slot a letter at most; checked up front because growing later would raise outside any
    // protected call.
    if (!lua_checkstack(state, static_cast<int>(strlen(format)) + 1)) return 0;
    int pushed = 0;
    // Letters other than d, i and s read no argument and push nothing, so "d?s" pushes a number
    // and a string.
    for (const char* letter = format; *letter; ++letter) {
        switch (*letter) {
            case 'd':
                lua_pushnumber(state, va_arg(args, double));
                break;
            case 'i':
                lua_pushnumber(state, va_arg(args, int));
                break;
            case 's':
                lua_pushstring(state, va_arg(args, const char*));
                break;
            default:
                continue;
        }
        ++pushed;
    }
    return pushed;
}

namespace {

// The text between the current letter and `close`; advances `letter` onto `close`. Empty, with
// `letter` left alone, when the closing character is missing.
std::string take_enclosed(const char*& letter, char close) {
    // For "<Node>i" with letter on '<', this returns "Node" and leaves letter on '>', so the
    // loop's increment moves on to 'i'.
    const char* end = strchr(letter + 1, close);
    if (!end) return {};
    std::string name(letter + 1, end);
    letter = end;
    return name;
}

template <typename T>
void push_table_or_nil(lua_State* state, const T* data, BorrowedObjects& lent,
                       void (*convert)(lua_State*, const T*, BorrowedObjects*)) {
    if (data) {
        convert(state, data, &lent);
    } else {
        lua_pushnil(state);
    }
}

}  // namespace

int push_typed_format_arguments(lua_State* state, const char* format, va_list args, BorrowedObjects& borrowed) {
    if (!format) return 0;
    // This is the top before any push, so fail can drop every value pushed so far and leave the
    // stack as it was.
    int base = lua_gettop(state);
    auto fail = [&] {
        lua_settop(state, base);
        return -1;
    };
    for (const char* letter = format; *letter; ++letter) {
        // Every value may need a few slots for its table, so grow before each one; failing to
        // grow is reported instead of raised, as nothing here runs protected.
        if (!lua_checkstack(state, LUA_MINSTACK)) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Too many arguments.\n");
            return fail();
        }
        switch (*letter) {
            case '%':
                continue;
            case '<': {
                std::string type = take_enclosed(letter, '>');
                void* object = va_arg(args, void*);
                // An unregistered type aborts the whole call, while an unknown letter is only
                // logged and skipped.
                if (!lua_user_type_registered(state, type.c_str())) return fail();
                borrowed.push(object, type.c_str());
                break;
            }
            case '[':
                // The bracketed name is discarded; the value is read as an int and pushed as a
                // number.
                take_enclosed(letter, ']');
                lua_pushnumber(state, va_arg(args, int));
                break;
            case 'a':
                // A null array pushes nil. The converter gets the same BorrowedObjects, so engine
                // objects inside the table are lent for this call too.
                push_table_or_nil(state, va_arg(args, const ArrayData*), borrowed, arraydata_to_lua_table);
                break;
            case 'b':
                lua_pushboolean(state, va_arg(args, int) != 0);
                break;
            // char and short arrive promoted to int through varargs, so they are read as int.
            case 'c':
            case 'h':
            case 'i':
            case 'l':
                lua_pushnumber(state, va_arg(args, int));
                break;
            case 'd':
            // A float argument arrives promoted to double.
            case 'f':
                lua_pushnumber(state, va_arg(args, double));
                break;
            case 'm':
                push_table_or_nil(state, va_arg(args, const MapData*), borrowed, mapdata_to_lua_table);
                break;
            case 'p':
                lua_pushlightuserdata(state, va_arg(args, void*));
                break;
            case 's':
                lua_pushstring(state, va_arg(args, const char*));
                break;
            default:
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Invalid argument type '%d'.\n", *letter);
                continue;
        }
    }
    // For "<Node>i", this gives 2: a userdata, or nil for a null object, and one number.
    return lua_gettop(state) - base;
}

}  // namespace ae
