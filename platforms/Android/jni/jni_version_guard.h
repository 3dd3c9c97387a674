// The check at the top of every Java-facing native that needs the Java side and this library to
// be of one release: until LMVEngine.nativeSetup has matched the versions, the native only logs
// and returns its neutral result, touching no argument. The log line names the native's own file.
#pragma once

#include "engine/log/constants.h"
#include "engine/log/log.h"

#define AE_JNI_VERSION_GUARD(...)                                                                \
    do {                                                                                         \
        if (!ae::Constants::s_sdk_and_so_version_is_identical) {                                 \
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "the jar and so version is not identical\n"); \
            return __VA_ARGS__;                                                                  \
        }                                                                                        \
    } while (0)
