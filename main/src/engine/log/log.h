// The one logging call of both libraries, with per-level switches and per-module switches.
#pragma once

#include <cstdint>
#include <string>

// Log levels. The order is deliberate: DEBUG has the higher value yet the lower Android priority.
enum LOG_LEVEL : int {
    LEVEL_INFO = 0,
    LEVEL_DEBUG = 1,
    LEVEL_WARN = 2,
    LEVEL_ERROR = 3,
};

enum MODULE_TYPE : int {
    MODULE_DEFAULT = 0,
    MODULE_INTERFACE = 1,
    MODULE_FILTER_FRAMEWORK = 2,
    MODULE_MAKEUP = 3,
    MODULE_THREE_D_ENGINE = 4,
    MODULE_SHADER = 5,
    MODULE_PROGRAM = 6,
    MODULE_LUA = 7,
};

// One byte per LOG_LEVEL, non-zero meaning on. All on at load; ERROR only after registration.
extern "C" uint8_t g_log_level_switch[4];

void register_defalut_log_module();
void connect_module(MODULE_TYPE from, MODULE_TYPE to);
void enable_module_log(MODULE_TYPE module, bool on);
void print_log(LOG_LEVEL level, MODULE_TYPE module, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void logging(LOG_LEVEL level, const std::string& tag, const char* text);

namespace ae::detail {

constexpr const char* source_base_name(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/') base = p + 1;
    }
    return base;
}

// Length of the base name without its extension, so a log line names "ar_engine_configs", not
// "ar_engine_configs.cpp".
constexpr int source_stem_length(const char* path) {
    const char* base = source_base_name(path);
    int length = 0;
    int dot = -1;
    for (; base[length]; ++length) {
        if (base[length] == '.') dot = length;
    }
    return dot >= 0 ? dot : length;
}

}  // namespace ae::detail

// print_log with the engine's "(file:line:) " prefix; the caller's text ends with its own "\n".
#define AE_LOG(level, module, fmt, ...)                                                        \
    print_log(level, module, "(%.*s:%d:) " fmt, ae::detail::source_stem_length(__FILE__),      \
              ae::detail::source_base_name(__FILE__), __LINE__, ##__VA_ARGS__)
