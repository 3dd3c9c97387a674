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
    // The folder whose Lua files the scripts may load (loadfile, dofile, require); none by default.
    void set_script_folder(const std::string& folder);
    // Closes the state if there is one; the executor then has none.
    void close();

private:
    lua_State* _state = nullptr;
};
