// The check at the top of every Java-facing native, of the renderer and of the engine, that needs
// the Java side and these libraries to be of one release: until a set-up native has matched the
// versions, the native only logs and returns its neutral result, touching no argument. The log
// line names the native's own file and line.
#pragma once

#include "engine/log/constants.h"
#include "engine/log/log.h"

#define AE_JNI_VERSION_GUARD(...)                                                                  \
    do {                                                                                           \
        if (!ae::Constants::s_sdk_and_so_version_is_identical) {                                   \
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "the jar and so version is not identical\n"); \
            return __VA_ARGS__;                                                                    \
        }                                                                                          \
    } while (0)
