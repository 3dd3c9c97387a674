// Reads script values back in the tests of the scripting layer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

namespace ae::test {

// `expression` evaluated in the state, as text ("nil" for nil). A failed evaluation fails the test
// and gives the empty text.
inline std::string lua_eval(lua_State* state, const std::string& expression) {
    std::string chunk = "return tostring(" + expression + ")";
    if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0) {
        ADD_FAILURE() << "lua_eval(" << expression << "): " << lua_tostring(state, -1);
        lua_pop(state, 1);
        return "";
    }
    std::string text = lua_tostring(state, -1);
    lua_pop(state, 1);
    return text;
}

}  // namespace ae::test
