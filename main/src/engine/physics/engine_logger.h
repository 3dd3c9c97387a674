// Some physics failures go straight to the Android log at error priority under the tag
// "EngineLogger", opened like every engine line with "(file:line:) ", rather than through
// print_log: they are seen in the device log even with the engine's modules switched off.
#pragma once

#include <android/log.h>

#include "engine/log/log.h"

#define AE_ENGINE_LOGGER(fmt, ...)                                                                                  \
    __android_log_print(ANDROID_LOG_ERROR, "EngineLogger", "(%.*s:%d:) " fmt,                                       \
                        ae::detail::source_stem_length(__FILE__), ae::detail::source_base_name(__FILE__), __LINE__, \
                        ##__VA_ARGS__)
