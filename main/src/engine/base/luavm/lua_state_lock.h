// Every entry into a Lua state from native code holds that state's own lock. A state is entered by
// the render thread (frames, platform messages), the IO thread (case loads) and the thread that
// delivers algorithm data (message 1902), and Lua states are not safe to share between threads.
#pragma once

#include <cstdint>
#include <mutex>

struct lua_State;

namespace ae {

// A state with its own recursive entry lock (recursive because a script calls native code that
// calls back into the same state) and an instruction budget per outermost entry.
lua_State* new_lua_state();
// Closes a state made by new_lua_state, waiting for any thread inside it to leave.
void close_lua_state(lua_State* state);
// True when both are the same state or threads (coroutines) of one state made by new_lua_state.
bool same_lua_state(lua_State* a, lua_State* b);

// Instructions one outermost entry may run before it is stopped with a script error, so that a
// runaway script cannot hold a thread (and the state's lock) for ever. 0 means no limit.
void set_script_instruction_budget(int64_t instructions);
int64_t script_instruction_budget();

// Holds the entry lock of the state while it lives. States not made by new_lua_state (a coroutine
// of one shares its lock) have no lock and no budget; the guard then does nothing.
class LuaStateLock {
public:
    explicit LuaStateLock(lua_State* state);
    // Takes `other` together with the state's lock, in whichever order avoids waiting on a thread
    // that holds one of them and wants the other; both are released by the destructor.
    LuaStateLock(lua_State* state, std::recursive_mutex& other);
    ~LuaStateLock();
    LuaStateLock(const LuaStateLock&) = delete;
    LuaStateLock& operator=(const LuaStateLock&) = delete;

private:
    void _enter();

    struct LuaStateData* _data;
    std::recursive_mutex* _other = nullptr;
};

}  // namespace ae
