// Delayed calls of script functions on the engine's timers, and downloads for scripts. Every call
// into the scripts goes through the current case VM's handler, looked up when the call happens.
#pragma once

#include <string>

namespace ae {

class MapData;

class LuaUtils {
public:
    // Calls the global function after `delay` ms (at once for 0); returns the timer id, or -1
    // when the call ran at once or the name is empty.
    static int call_function_after_delay(int delay, const std::string& function_name);
    // Calls the kept function `number`, with a table of `parameter` when one is given.
    static int call_function_after_delay_by_func(int delay, int number, MapData* parameter);
    static void cancel_delay_function_call(int id);
    static void pause_delay_function_call(int id);
    static void resume_delay_function_call(int id);
    static void cancel_all_delay_function_calls();

    // Downloads `path` through the platform and calls the result handle with the result code
    // ("%i") and, when the progress handle is above 0, the progress handle with each progress.
    static void download(const std::string& path, int result_handle, int progress_handle);

    // Handles message 3001 ("func_name", "delay": a delayed call by name); returns the bridge
    // handler id. The application controller registers it and removes it by that id.
    static int register_delayed_call_message_handler();
};

}  // namespace ae
