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
std::atomic<int64_t> g_instruction_budget{1000000000};

}  // namespace

struct LuaStateData {
    std::recursive_mutex mutex;
    int depth = 0;        // nested entries of the thread that holds the lock
    int64_t ticks = 0;    // hook intervals run since the outermost entry began
};

namespace {

// The standard allocator; the state's data rides in its user pointer, so any coroutine of the
// state finds the same lock through lua_getallocf.
void* allocate(void* ud, void* ptr, size_t old_size, size_t new_size) {
    if (new_size == 0) {
        free(ptr);
        return nullptr;
    }
    return realloc(ptr, new_size);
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

void on_count_hook(lua_State* state, lua_Debug*) {
    LuaStateData* data = state_data(state);
    int64_t budget = g_instruction_budget.load(std::memory_order_relaxed);
    if (!data || budget <= 0) return;
    if (++data->ticks * kHookInterval >= budget) {
        luaL_error(state, "script stopped after running %f instructions without returning",
                   static_cast<lua_Number>(budget));
    }
}

}  // namespace

lua_State* new_lua_state() {
    auto* data = new LuaStateData();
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

void set_script_instruction_budget(int64_t instructions) {
    g_instruction_budget.store(instructions, std::memory_order_relaxed);
}

int64_t script_instruction_budget() { return g_instruction_budget.load(std::memory_order_relaxed); }

LuaStateLock::LuaStateLock(lua_State* state) : _data(state_data(state)) {
    if (!_data) return;
    _data->mutex.lock();
    _enter();
}

LuaStateLock::LuaStateLock(lua_State* state, std::recursive_mutex& other) : _data(state_data(state)), _other(&other) {
    if (!_data) {
        other.lock();
        return;
    }
    std::lock(_data->mutex, other);
    _enter();
}

void LuaStateLock::_enter() {
    if (_data->depth++ == 0) _data->ticks = 0;
}

LuaStateLock::~LuaStateLock() {
    if (_other) _other->unlock();
    if (!_data) return;
    --_data->depth;
    _data->mutex.unlock();
}

}  // namespace ae
