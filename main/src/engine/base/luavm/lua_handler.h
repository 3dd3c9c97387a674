// The bridge between native code and the scripts of one script VM: calls into scripts by handle
// number, by global name or by kept function number, and the messages between platform and
// scripts (1902 and 2001 in, 1901 and 1903 out).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

struct lua_State;

namespace ae {

class MapData;

class LuaHandler {
public:
    // Works on `state` (the VM's executor's, not owned; none for a handler a script makes) and
    // registers the handlers of messages 1902 and 2001 with the bridge: from then on a message
    // thread may reach it, so the state is set first and never changes.
    explicit LuaHandler(lua_State* state = nullptr);
    // Removes both bridge handlers and waits for a delivery that another thread is making.
    ~LuaHandler();
    LuaHandler(const LuaHandler&) = delete;
    LuaHandler& operator=(const LuaHandler&) = delete;

    // Tells handlers apart over the process's life, also one made where a deleted one lived.
    int get_serial() const { return _serial; }

    lua_State* get_lua_state() const { return _state; }

    // Stores a global function name under the next handle number (1, 2, ...); -1 for an empty name.
    int register_handle(const std::string& function_name);

    // Short format, one letter an argument: 'i' int, 'd' double, 's' const char*; '%' is skipped.
    // A failed call is logged and reported to the platform as message 1903.
    void invoke_handle(int handle);
    void invoke_handle_with_format(int handle, const char* format, ...);
    void invoke_global_function(const std::string& function_name);
    void invoke_global_function(const std::string& function_name, const char* format, ...);

    // Calls the kept function `number` with the typed format: '<type>' user object, '[enum]' int,
    // 'a' ArrayData*, 'b' bool as int, 'c' 'h' 'i' 'l' int, 'd' 'f' double, 'm' MapData*,
    // 'p' light pointer, 's' const char*. True when the call ran without error.
    bool invoke_lua_callback(int number, const char* format, ...);

    void register_lua_sdk_bridge(const std::string& function_name);
    // Sends the map to the platform as message 1901.
    void send_message_tosdk(const MapData* data);
    void send_message_tosdk(const MapData& data) { send_message_tosdk(&data); }
    // Runs a script text (message 2001); errors are logged.
    void run_script_block(const std::string& text);

    // A kept function that also receives message 1902; -1 for none.
    void set_native_message_callback(int number);
    int get_native_message_callback() const { return _native_message_callback; }

    // Held for the whole delivery of a message 1902, so two deliveries never overlap.
    static std::recursive_mutex& script_lock();

private:
    void _on_message(int type, int msg_id, const MapData& data);
    void _deliver_platform_message(const MapData& data);

    // What the bridge handlers hold instead of the handler itself, so that a message dispatched on
    // another thread while the handler is being destroyed finds it gone rather than freed.
    std::shared_ptr<struct LuaHandlerLink> _link;
    const int _serial;
    lua_State* const _state;
    // A handle names a global function, looked up at each call so that a script may redefine it;
    // the name is also kept as a Lua string in the registry (`name_ref`, LUA_NOREF when that could
    // not be made), so the lookup does not hash the name again at every call.
    struct Handle {
        std::string name;
        int name_ref;
    };
    std::map<int, Handle> _handles;
    int _next_handle = 1;
    int _platform_message_handler_id = -1;
    int _run_script_handler_id = -1;
    std::string _sdk_bridge_name;
    int _native_message_callback = -1;
};

}  // namespace ae
