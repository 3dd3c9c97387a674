#include "engine/base/luavm/lua_utils.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/luavm/script_host.h"
#include "engine/base/utils/download_request.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Timer ids of scheduled calls that have neither fired nor been cancelled. Scripts schedule on the
// IO thread during a load while the render thread fires timers, so the list has its own lock.
std::mutex g_pending_mutex;
std::vector<int> g_pending;

void remove_pending(int id) {
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    auto found = std::find(g_pending.begin(), g_pending.end(), id);
    if (found != g_pending.end()) g_pending.erase(found);
}

// The key under which a call scheduled by function keeps the serial of the case VM's handler it
// was made for.
const char* const k_vm_serial = "vm_serial";

void call_by_name(const std::string& name) {
    if (LuaHandler* handler = script_host_lua_handler()) handler->invoke_global_function(name);
}

void call_by_number(LuaHandler* handler, int number, MapData* parameter) {
    if (!handler) return;
    if (parameter) {
        handler->invoke_lua_callback(number, "m", parameter);
    } else {
        handler->invoke_lua_callback(number, nullptr);
    }
}

// The case VM's handler while it is still the one the call was scheduled for. A case loaded over
// another replaces the VM without ending the timers, and a function number of the old VM names
// another function (or none) in the new one. (A name means the same in any VM, so calls by name
// go to the case VM of the moment.)
LuaHandler* scheduling_handler(const MapData* data) {
    LuaHandler* handler = script_host_lua_handler();
    if (!handler || !data || data->get_int_or(k_vm_serial, 0) != handler->get_serial()) return nullptr;
    return handler;
}

void fire_by_name(int id, MapData* data) {
    std::string name = data ? data->get_string("func_name") : std::string();
    if (name.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Funtion delayed call error : get func_name failed \n\n");
    } else {
        call_by_name(name);
    }
    remove_pending(id);
}

void fire_by_number(int id, MapData* data) {
    if (int* number = data ? data->get_int("callback_id") : nullptr) {
        call_by_number(scheduling_handler(data), *number, data->get_map_data("param"));
    }
    remove_pending(id);
}

int schedule(int delay, void (*fire)(int, MapData*), const MapData& user_data) {
    // Listed under the lock before the render thread can fire the timer, so that its firing finds
    // the id to remove.
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    const int id = TimerManager::get_instance()->start_timer(delay, fire, user_data);
    g_pending.push_back(id);
    return id;
}

}  // namespace

int LuaUtils::call_function_after_delay(int delay, const std::string& function_name) {
    if (function_name.empty()) return -1;
    if (delay == 0) {
        call_by_name(function_name);
        return -1;
    }
    MapData user_data;
    user_data.put_string("func_name", function_name);
    return schedule(delay, fire_by_name, user_data);
}

int LuaUtils::call_function_after_delay_by_func(int delay, int number, MapData* parameter) {
    if (number < 0) return -1;
    if (delay == 0) {
        call_by_number(script_host_lua_handler(), number, parameter);
        return -1;
    }
    MapData user_data;
    user_data.put_int("callback_id", number);
    ARScriptVM* vm = script_host_case_vm();
    user_data.put_int(k_vm_serial, vm ? vm->get_lua_handler()->get_serial() : 0);
    if (parameter) user_data.put_map_data("param", *parameter);
    return schedule(delay, fire_by_number, user_data);
}

void LuaUtils::cancel_delay_function_call(int id) {
    if (TimerManager::get_instance()->stop_timer(id)) remove_pending(id);
}

void LuaUtils::pause_delay_function_call(int id) { TimerManager::get_instance()->pause_timer(id); }

void LuaUtils::resume_delay_function_call(int id) { TimerManager::get_instance()->resume_timer(id); }

void LuaUtils::cancel_all_delay_function_calls() {
    std::vector<int> pending;
    {
        std::lock_guard<std::mutex> lock(g_pending_mutex);
        pending.swap(g_pending);
    }
    for (int id : pending) TimerManager::get_instance()->stop_timer(id);
}

void LuaUtils::download(const std::string& path, int result_handle, int progress_handle) {
    auto call_handle = [](int handle) {
        return [handle](int value) {
            if (LuaHandler* handler = script_host_lua_handler()) handler->invoke_handle_with_format(handle, "%i", value);
        };
    };
    start_download_request(path, call_handle(result_handle),
                           progress_handle > 0 ? call_handle(progress_handle) : std::function<void(int)>());
}

int LuaUtils::register_delayed_call_message_handler() {
    return ArBridge::get_instance()->register_msg_handler(
        AR_MSG_DELAYED_SCRIPT_CALL, [](int type, int, const MapData& data) {
            if (type != AR_MSG_DELAYED_SCRIPT_CALL) return;
            call_function_after_delay(data.get_int_or("delay", 0), data.get_string("func_name"));
        });
}

}  // namespace ae
