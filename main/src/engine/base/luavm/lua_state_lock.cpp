#include "engine/base/luavm/lua_state_lock.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <lua.hpp>

#include "engine/log/log.h"

namespace ae {

namespace {

// Hook granularity: the budget is checked once per this many instructions.
constexpr int kHookInterval = 1 << 16;
std::atomic<int64_t> g_instruction_budgets[] = {{kLoadInstructionBudget}, {kCallInstructionBudget}};
std::atomic<size_t> g_memory_limit{kScriptMemoryLimit};

std::atomic<int64_t>& budget_of(ScriptRun run) { return g_instruction_budgets[static_cast<int>(run)]; }

// The state whose scripts this thread is running (the innermost entry's). It keeps the default
// TLS model: the library is loaded late (by the JVM, with the sanitizers' runtimes beside it),
// when the static TLS block glibc keeps spare may already be spent, and an initial-exec variable
// then makes the load fail.
thread_local const void* t_running_state = nullptr;

}  // namespace

struct LuaStateData {
    std::recursive_mutex mutex;
    int depth = 0;          // nested entries of the thread that holds the lock
    int64_t ticks = 0;      // hook intervals run since the outermost entry began
    int64_t budget = 0;     // instructions the outermost entry may run
    bool stopping = false;  // the outermost entry overran; it fails until it returns
    size_t bytes = 0;       // what the allocator has handed out
    size_t limit = 0;       // the most it may hand out, 0 for no limit
    bool refused = false;   // a growth was refused since the outermost entry began
};

namespace {

// The standard allocator under the state's memory cap; the state's data rides in its user
// pointer, so any coroutine of the state finds the same lock through lua_getallocf. Lua asks for
// a new block with an old size of 0, and a refused growth becomes its "not enough memory" error.
void* allocate(void* ud, void* ptr, size_t old_size, size_t new_size) {
    auto* data = static_cast<LuaStateData*>(ud);
    if (new_size == 0) {
        free(ptr);
        data->bytes -= old_size;
        return nullptr;
    }
    if (new_size > old_size && data->limit > 0 && data->bytes - old_size + new_size > data->limit) {
        data->refused = true;
        return nullptr;
    }
    void* block = realloc(ptr, new_size);
    if (block) data->bytes = data->bytes - old_size + new_size;
    return block;
}

LuaStateData* state_data(lua_State* state) {
    if (!state) return nullptr;
    void* ud = nullptr;
    lua_Alloc alloc = lua_getallocf(state, &ud);
    return alloc == allocate ? static_cast<LuaStateData*>(ud) : nullptr;
}

int on_panic(lua_State* state) {
    const char* text = lua_tostring(state, -1);
    AE_LOG(LEVEL_ERROR, MODULE_LUA, "unprotected error in call to Lua API (%s)\n", text ? text : "?");
    return 0;
}

void on_count_hook(lua_State* state, lua_Debug*);

// After a stop the thread checks at every instruction, so a pcall that caught the error fails
// again at its caller's next instruction, and so on out of the script.
[[noreturn]] void raise_stop(lua_State* state, LuaStateData* data) {
    lua_sethook(state, on_count_hook, LUA_MASKCOUNT, 1);
    luaL_error(state, "script stopped after running %f instructions without returning",
               static_cast<lua_Number>(data->budget));
    abort();  // luaL_error does not return
}

void on_count_hook(lua_State* state, lua_Debug*) {
    LuaStateData* data = state_data(state);
    if (!data) return;
    if (!data->stopping) {
        // A coroutine left checking every instruction by an earlier stop goes back to the interval.
        if (lua_gethookcount(state) != kHookInterval) lua_sethook(state, on_count_hook, LUA_MASKCOUNT, kHookInterval);
        if (data->budget <= 0 || ++data->ticks * kHookInterval < data->budget) return;
        data->stopping = true;
    }
    raise_stop(state, data);
}

int resume_passing_stops(lua_State* state) {
    LuaStateData* data = state_data(state);
    if (data && data->stopping) raise_stop(state, data);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    if (data && data->stopping) raise_stop(state, data);
    return lua_gettop(state);
}

}  // namespace

lua_State* new_lua_state() {
    auto* data = new LuaStateData();
    data->limit = g_memory_limit.load(std::memory_order_relaxed);
    lua_State* state = lua_newstate(allocate, data);
    if (!state) {
        delete data;
        return nullptr;
    }
    lua_atpanic(state, on_panic);
    lua_sethook(state, on_count_hook, LUA_MASKCOUNT, kHookInterval);
    return state;
}

void close_lua_state(lua_State* state) {
    LuaStateData* data = state_data(state);
    if (!data) {
        if (state) lua_close(state);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(data->mutex);
        lua_close(state);
    }
    delete data;
}

bool same_lua_state(lua_State* a, lua_State* b) {
    if (a == b) return true;
    LuaStateData* data = state_data(a);
    return data != nullptr && data == state_data(b);
}

void set_script_instruction_budget(ScriptRun run, int64_t instructions) {
    budget_of(run).store(instructions, std::memory_order_relaxed);
}

int64_t script_instruction_budget(ScriptRun run) { return budget_of(run).load(std::memory_order_relaxed); }

void set_script_memory_limit(size_t bytes) { g_memory_limit.store(bytes, std::memory_order_relaxed); }

size_t script_memory_limit() { return g_memory_limit.load(std::memory_order_relaxed); }

void guard_coroutine_resume(lua_State* state) {
    lua_getglobal(state, "coroutine");
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    lua_getfield(state, -1, "resume");
    lua_pushcclosure(state, resume_passing_stops, 1);
    lua_setfield(state, -2, "resume");
    lua_pop(state, 1);
}

LuaStateLock::LuaStateLock(lua_State* state, ScriptRun run) : _data(state_data(state)), _state(state) {
    if (!_data) return;
    _data->mutex.lock();
    _enter(state, run);
}

LuaStateLock::LuaStateLock(lua_State* state, std::recursive_mutex& other)
    : _data(state_data(state)), _state(state), _other(&other) {
    if (!_data) {
        other.lock();
        return;
    }
    std::lock(_data->mutex, other);
    _enter(state, ScriptRun::call);
}

const void* running_script_state() { return t_running_state; }

void LuaStateLock::_enter(lua_State* state, ScriptRun run) {
    _previous_running = t_running_state;
    t_running_state = _data;
    if (_data->depth++ != 0) return;
    _data->ticks = 0;
    _data->stopping = false;
    _data->budget = budget_of(run).load(std::memory_order_relaxed);
    if (lua_gethookcount(state) != kHookInterval) lua_sethook(state, on_count_hook, LUA_MASKCOUNT, kHookInterval);
}

LuaStateLock::~LuaStateLock() {
    if (_other) _other->unlock();
    if (!_data) return;
    t_running_state = _previous_running;
    // Control has left the scripts: a stop ends here.
    if (--_data->depth == 0) {
        _data->stopping = false;
        _data->ticks = 0;
        // What the failed run built is garbage now; the collector of Lua 5.1 does not run on a
        // refused allocation, and the engine's next push into the state must find room.
        if (_data->refused) lua_gc(_state, LUA_GCCOLLECT, 0);
        _data->refused = false;
    }
    _data->mutex.unlock();
}

}  // namespace ae
