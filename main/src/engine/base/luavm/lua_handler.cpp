#include "engine/base/luavm/lua_handler.h"

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <utility>

#include <lua.hpp>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/luavm/borrowed_objects.h"
#include "engine/base/luavm/lua_call_arguments.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/base/luavm/lua_table_conversion.h"
#include "engine/base/luavm/text_chunks.h"
#include "engine/log/log.h"

namespace ae {

struct LuaHandlerLink {
    std::mutex mutex;
    std::condition_variable idle;
    LuaHandler* handler = nullptr;
    int deliveries = 0;
};

namespace {

int next_serial() {
    static std::atomic<int> s_counter{0};
    return ++s_counter;
}

const char* error_text(lua_State* state) {
    const char* text = lua_tostring(state, -1);
    return text ? text : "(error object is not a string)";
}

// Calls the global `name` with the short-format arguments; a failure goes to the log and to the
// platform as message 1903. `name_ref`, unless LUA_NOREF, is a registry reference to the name as a
// Lua string. The caller holds the state's lock.
void call_global_locked(lua_State* state, const std::string& name, int name_ref, const char* format, va_list args) {
    if (name_ref == LUA_NOREF) {
        lua_getglobal(state, name.c_str());
    } else {
        lua_rawgeti(state, LUA_REGISTRYINDEX, name_ref);
        lua_gettable(state, LUA_GLOBALSINDEX);
    }
    if (!lua_isfunction(state, -1)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua call function err：%s is not a function\n", name.c_str());
        lua_pop(state, 1);
        return;
    }
    int count = push_short_format_arguments(state, format, args);
    if (lua_pcall(state, count, 0, 0) == 0) return;
    MapData report;
    report.put_string("function_name", name);
    ArBridge::get_instance()->send_message(AR_MSG_SCRIPT_CALL_ERROR, report);
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua call function err：functionName=%s, errMsg=%s\n", name.c_str(),
           error_text(state));
    lua_pop(state, 1);
}

void call_global(lua_State* state, const std::string& name, const char* format, va_list args) {
    LuaStateLock lock(state);
    call_global_locked(state, name, LUA_NOREF, format, args);
}

// Run protected: making the string may fail for want of memory, which must not escape as an
// unprotected error.
int reference_string(lua_State* state) {
    auto* request = static_cast<std::pair<const std::string*, int>*>(lua_touserdata(state, 1));
    lua_pushlstring(state, request->first->data(), request->first->size());
    request->second = luaL_ref(state, LUA_REGISTRYINDEX);
    return 0;
}

}  // namespace

std::recursive_mutex& LuaHandler::script_lock() {
    static std::recursive_mutex lock;
    return lock;
}

LuaHandler::LuaHandler(lua_State* state)
    : _link(std::make_shared<LuaHandlerLink>()), _serial(next_serial()), _state(state) {
    _link->handler = this;
    auto handler = [link = _link](int type, int msg_id, const MapData& data) {
        LuaHandler* target = nullptr;
        {
            std::lock_guard<std::mutex> lock(link->mutex);
            target = link->handler;
            if (!target) return;
            ++link->deliveries;
        }
        target->_on_message(type, msg_id, data);
        std::lock_guard<std::mutex> lock(link->mutex);
        if (--link->deliveries == 0) link->idle.notify_all();
    };
    _platform_message_handler_id = ArBridge::get_instance()->register_msg_handler(AR_MSG_PLATFORM_TO_SCRIPT, handler);
    _run_script_handler_id = ArBridge::get_instance()->register_msg_handler(AR_MSG_RUN_SCRIPT, handler);
}

LuaHandler::~LuaHandler() {
    ArBridge::get_instance()->remove_msg_handler(_platform_message_handler_id);
    ArBridge::get_instance()->remove_msg_handler(_run_script_handler_id);
    std::unique_lock<std::mutex> lock(_link->mutex);
    _link->handler = nullptr;
    _link->idle.wait(lock, [this] { return _link->deliveries == 0; });
}

int LuaHandler::register_handle(const std::string& function_name) {
    if (function_name.empty()) return -1;
    LuaStateLock lock(_state);
    int handle = _next_handle++;
    std::pair<const std::string*, int> request{&function_name, LUA_NOREF};
    if (_state && lua_cpcall(_state, reference_string, &request) != 0) lua_pop(_state, 1);
    _handles[handle] = Handle{function_name, request.second};
    return handle;
}

void LuaHandler::invoke_handle(int handle) { invoke_handle_with_format(handle, ""); }

void LuaHandler::invoke_handle_with_format(int handle, const char* format, ...) {
    if (!_state) return;
    LuaStateLock lock(_state);
    auto found = _handles.find(handle);
    if (found == _handles.end()) return;
    va_list args;
    va_start(args, format);
    // The entry outlives the call: handles are only ever added, and map nodes do not move.
    call_global_locked(_state, found->second.name, found->second.name_ref, format, args);
    va_end(args);
}

void LuaHandler::invoke_global_function(const std::string& function_name) {
    invoke_global_function(function_name, "");
}

void LuaHandler::invoke_global_function(const std::string& function_name, const char* format, ...) {
    if (!_state) return;
    va_list args;
    va_start(args, format);
    call_global(_state, function_name, format, args);
    va_end(args);
}

bool LuaHandler::invoke_lua_callback(int number, const char* format, ...) {
    if (number < 0 || !_state) return false;
    LuaStateLock lock(_state);
    push_lua_ref_function(_state, number);
    if (!lua_isfunction(_state, -1)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua call function err: stack top is not a function\n");
        lua_pop(_state, 1);
        return false;
    }
    // Declared before the arguments are pushed, so the lent objects are cut off only once the
    // call is over, whichever way it ends.
    BorrowedObjects borrowed(_state);
    va_list args;
    va_start(args, format);
    int count = push_typed_format_arguments(_state, format, args, borrowed);
    va_end(args);
    if (count < 0) {
        lua_pop(_state, 1);
        return false;
    }
    if (lua_pcall(_state, count, 0, 0) == 0) return true;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua call function err：errMsg=%s\n", error_text(_state));
    lua_pop(_state, 1);
    return false;
}

// Both are read by message 1902 deliveries, which may come from another thread.
void LuaHandler::register_lua_sdk_bridge(const std::string& function_name) {
    LuaStateLock lock(_state);
    _sdk_bridge_name = function_name;
}

void LuaHandler::set_native_message_callback(int number) {
    LuaStateLock lock(_state);
    _native_message_callback = number;
}

void LuaHandler::send_message_tosdk(const MapData* data) {
    ArBridge::get_instance()->send_message(AR_MSG_SCRIPT_TO_PLATFORM, data ? *data : MapData());
}

void LuaHandler::run_script_block(const std::string& text) {
    if (text.empty() || !_state) return;
    LuaStateLock lock(_state);
    if (load_text_buffer(_state, text.data(), text.size(), "script-block") == 0 && lua_pcall(_state, 0, 0, 0) == 0) {
        return;
    }
    // Script texts come from the platform; a failing one is worth a line for whoever sent it.
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "run_script_block: %s\n", error_text(_state));
    lua_pop(_state, 1);
}

void LuaHandler::_on_message(int type, int msg_id, const MapData& data) {
    if (type == AR_MSG_RUN_SCRIPT) {
        run_script_block(data.get_string("script"));
    } else if (type == AR_MSG_PLATFORM_TO_SCRIPT) {
        _deliver_platform_message(data);
    }
}

void LuaHandler::_deliver_platform_message(const MapData& data) {
    if (!_state) return;
    // Both locks at once: a thread already inside this state (whose script lets a 1902 be
    // dispatched) and a thread holding the script lock for another delivery must not wait on each
    // other.
    LuaStateLock lock(_state, script_lock());
    if (!_sdk_bridge_name.empty()) {
        lua_getglobal(_state, _sdk_bridge_name.c_str());
        if (!lua_isfunction(_state, -1)) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "invoke_handle_sdk_msg_method: err：%s is not a function\n",
                   _sdk_bridge_name.c_str());
            lua_pop(_state, 1);
        } else {
            BorrowedObjects lent(_state);
            mapdata_to_lua_table(_state, &data, &lent);
            if (lua_pcall(_state, 1, 0, 0) != 0) {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua call function err：functionName=%s, errMsg=%s\n",
                       _sdk_bridge_name.c_str(), error_text(_state));
                lua_pop(_state, 1);
            }
        }
    }
    if (_native_message_callback != -1) invoke_lua_callback(_native_message_callback, "m", &data);
}

}  // namespace ae
