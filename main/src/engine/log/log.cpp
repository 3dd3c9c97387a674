/*
 * Routes log text to the Android log, filtered by level and by module. `print_log` checks the
 * level switch, reads the module's enabled flag and tag under the table mutex, formats outside the
 * lock, and writes the line. `register_defalut_log_module` rebuilds the table with the eight
 * default modules, links Shader to Program and leaves only ERROR on. A module that was never
 * registered gets an entry that is disabled and has an empty tag, so its lines are dropped.
 */
#include "engine/log/log.h"

#include <android/log.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

uint8_t g_log_level_switch[4] = {1, 1, 1, 1};

namespace {

struct Module {
    MODULE_TYPE type;
    const char* name;
    bool enabled;
    const char* tag;
    // The module that is switched off together with this one; each module has at most one link.
    Module* link;
};

// Indexed by LOG_LEVEL.
constexpr int k_priorities[4] = {ANDROID_LOG_INFO, ANDROID_LOG_DEBUG, ANDROID_LOG_WARN, ANDROID_LOG_ERROR};

struct ModuleSpec {
    const char* name;
    const char* tag;
};
// Indexed by MODULE_TYPE value 0 to 7, so its order must match the enum.
constexpr ModuleSpec k_default_modules[] = {
    {"Default", "[Default]"}, {"Interface", "[Interface]"}, {"FilterFramework", "[FilterFramework]"},
    {"Makeup", "[Makeup]"},   {"ThreeDEngine", "[ThreeDEngine]"}, {"Shader", "[Shader]"},
    {"Program", "[Program]"}, {"Lua", "[Lua]"},
};

// std::map never moves its entries, so links into it stay valid until the table is emptied.
std::mutex g_table_mutex;
std::map<int, Module>& module_table() {
    static std::map<int, Module> table;
    return table;
}

Module& entry_locked(int type) {
    auto& table = module_table();
    auto it = table.find(type);
    if (it == table.end()) {
        it = table.emplace(type, Module{static_cast<MODULE_TYPE>(type), "", false, "", nullptr}).first;
    }
    return it->second;
}

}  // namespace

void register_defalut_log_module() {
    {
        std::lock_guard<std::mutex> lock(g_table_mutex);
        auto& table = module_table();
        // Clearing also drops every link made earlier, so connect_module calls belong after
        // registration.
        table.clear();
        for (int type = 0; type < 8; ++type) {
            table.emplace(type, Module{static_cast<MODULE_TYPE>(type), k_default_modules[type].name, true,
                                       k_default_modules[type].tag, nullptr});
        }
    }
    // Runs after the lock is released, because connect_module takes the same non-recursive mutex.
    connect_module(MODULE_SHADER, MODULE_PROGRAM);
    g_log_level_switch[LEVEL_INFO] = 0;
    g_log_level_switch[LEVEL_DEBUG] = 0;
    g_log_level_switch[LEVEL_WARN] = 0;
    g_log_level_switch[LEVEL_ERROR] = 1;
}

void connect_module(MODULE_TYPE from, MODULE_TYPE to) {
    std::lock_guard<std::mutex> lock(g_table_mutex);
    Module& target = entry_locked(to);
    // A second connect from the same module replaces the earlier link.
    entry_locked(from).link = &target;
}

void enable_module_log(MODULE_TYPE module, bool on) {
    std::lock_guard<std::mutex> lock(g_table_mutex);
    Module* entry = &entry_locked(module);
    if (on) {
        entry->enabled = true;
        return;
    }
    // Switching off follows the links; the visited set stops a cycle of links.
    std::set<const Module*> visited;
    // Example: with Shader linked to Program, switching Shader off also switches Program off,
    // while switching Shader on affects only Shader.
    while (entry && visited.insert(entry).second) {
        entry->enabled = false;
        entry = entry->link;
    }
}

void print_log(LOG_LEVEL level, MODULE_TYPE module, const char* fmt, ...) {
    if (level < LEVEL_INFO || level > LEVEL_ERROR || !g_log_level_switch[level] || !fmt) return;
    std::string tag;
    {
        std::lock_guard<std::mutex> lock(g_table_mutex);
        const Module& entry = entry_locked(module);
        if (!entry.enabled) return;
        // The tag is copied so that formatting and output run without holding the mutex.
        tag = entry.tag;
    }
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    // Longer text is cut to 1023 characters plus the terminator.
    const int written = std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    if (written < 0) buffer[0] = '\0';
    // The text goes out through "%s" so that a '%' inside an argument is never read as a format.
    __android_log_print(k_priorities[level], tag.c_str(), "%s", buffer);
}

// Checks only the level range and ignores both the level switches and the module switches.
void logging(LOG_LEVEL level, const std::string& tag, const char* text) {
    if (level < LEVEL_INFO || level > LEVEL_ERROR) return;
    __android_log_print(k_priorities[level], tag.c_str(), "%s", text ? text : "");
}
