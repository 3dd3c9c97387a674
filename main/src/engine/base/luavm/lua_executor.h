// One Lua interpreter state with the engine's libraries and script bindings; runs files and texts.
#pragma once

#include <string>

struct lua_State;

class LuaExecutor {
public:
    // Creates and sets up the state.
    LuaExecutor();
    ~LuaExecutor();
    LuaExecutor(const LuaExecutor&) = delete;
    LuaExecutor& operator=(const LuaExecutor&) = delete;

    bool do_file(const std::string& path);
    bool do_string(const std::string& text);
    lua_State* get_state() const { return _state; }
    // Closes the state if there is one; the executor then has none.
    void close();

private:
    lua_State* _state = nullptr;
};
