// A Lua state for binding tests: standard libraries plus the modules a test opens, and helpers
// that run a snippet and read back globals.
#pragma once

#include <lua.hpp>

#include <functional>
#include <string>

namespace ae::test {

class ScriptState {
public:
    explicit ScriptState(const std::function<int(lua_State*)>& open_module) : _state(luaL_newstate()) {
        luaL_openlibs(_state);
        open_module(_state);
    }
    ~ScriptState() { lua_close(_state); }
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    lua_State* get() const { return _state; }

    // Runs the snippet; returns the Lua error text, or the empty string when it ran through.
    std::string run(const std::string& code) {
        if (luaL_dostring(_state, code.c_str()) == 0) return "";
        std::string error = lua_tostring(_state, -1);
        lua_pop(_state, 1);
        return error;
    }

    double number(const char* name) {
        Global global(_state, name);
        return lua_tonumber(_state, -1);
    }
    std::string string(const char* name) {
        Global global(_state, name);
        return lua_isstring(_state, -1) ? lua_tostring(_state, -1) : "<not a string>";
    }
    bool boolean(const char* name) {
        Global global(_state, name);
        return lua_toboolean(_state, -1) != 0;
    }
    bool is_nil(const char* name) {
        Global global(_state, name);
        return lua_isnil(_state, -1) != 0;
    }

private:
    // Keeps a global on top of the stack while it is read.
    struct Global {
        Global(lua_State* state, const char* name) : state(state) { lua_getglobal(state, name); }
        ~Global() { lua_pop(state, 1); }
        lua_State* state;
    };

    lua_State* _state;
};

}  // namespace ae::test
