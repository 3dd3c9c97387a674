// Every entry into a Lua state from native code holds that state's own lock. A state is entered by
// the render thread (frames, platform messages), the IO thread (case loads) and the thread that
// delivers algorithm data (message 1902), and Lua states are not safe to share between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

struct lua_State;

namespace ae {

// What an outermost entry into a state runs; each kind has its own instruction budget. A load
// (a case's entry script and what it requires, on the IO thread) may do a lot of set-up work; a
// call (a frame or event handler, a delayed call, a platform message) runs on the render thread
// between frames, so it is stopped far sooner.
enum class ScriptRun { load, call };

// A state with its own recursive entry lock (recursive because a script calls native code that
// calls back into the same state), an instruction budget per outermost entry and a cap on the
// memory its allocator hands out (read when the state is made).
lua_State* new_lua_state();
// Closes a state made by new_lua_state, waiting for any thread inside it to leave.
void close_lua_state(lua_State* state);
// True when both are the same state or threads (coroutines) of one state made by new_lua_state.
bool same_lua_state(lua_State* a, lua_State* b);

// Instructions one outermost entry of the kind may run before it is stopped with a script error,
// so that a runaway script cannot hold a thread (and the state's lock) for ever. Once stopped, the
// scripts fail at every instruction until the outermost entry returns, so neither pcall nor a
// coroutine can swallow the stop. 0 means no limit.
void set_script_instruction_budget(ScriptRun run, int64_t instructions);
// The budgets a process starts with: a load may take seconds, a call a fraction of one.
constexpr int64_t kLoadInstructionBudget = 1000000000;
constexpr int64_t kCallInstructionBudget = 100000000;
int64_t script_instruction_budget(ScriptRun run);

// Bytes the allocator of a state made from now on hands out at most; a script asking for more
// gets the Lua error "not enough memory". 0 means no limit.
void set_script_memory_limit(size_t bytes);
// The limit a process starts with.
constexpr size_t kScriptMemoryLimit = size_t{256} << 20;
size_t script_memory_limit();

// An opaque key of the state whose scripts the calling thread is inside (null outside any), for
// what scripts make that must go when their state closes.
const void* running_script_state();

// Makes coroutine.resume of the state's scripts pass a stop on to the resuming thread, which it
// would otherwise report as a plain failed resume.
void guard_coroutine_resume(lua_State* state);

// Holds the entry lock of the state while it lives. States not made by new_lua_state (a coroutine
// of one shares its lock) have no lock and no budget; the guard then does nothing.
class LuaStateLock {
public:
    explicit LuaStateLock(lua_State* state, ScriptRun run = ScriptRun::call);
    // Takes `other` together with the state's lock, in whichever order avoids waiting on a thread
    // that holds one of them and wants the other; both are released by the destructor.
    LuaStateLock(lua_State* state, std::recursive_mutex& other);
    ~LuaStateLock();
    LuaStateLock(const LuaStateLock&) = delete;
    LuaStateLock& operator=(const LuaStateLock&) = delete;

private:
    void _enter(lua_State* state, ScriptRun run);

    struct LuaStateData* _data;
    lua_State* _state;
    const void* _previous_running = nullptr;
    std::recursive_mutex* _other = nullptr;
};

}  // namespace ae
