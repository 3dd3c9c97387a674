// Natives of LogUtil: the engine's log switches by level and by module. Unguarded, so that an
// application can set logging up before the version handshake.
#include <jni.h>

#include "engine/log/log.h"

#define AE_LOG_UTIL_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_util_LogUtil_##name

AE_LOG_UTIL_NATIVE(void, nativeSetEngineLogLevel)(JNIEnv*, jclass, jint level, jboolean on) {
    if (level < LEVEL_INFO || level > LEVEL_ERROR) return;
    g_log_level_switch[level] = on ? 1 : 0;
}

AE_LOG_UTIL_NATIVE(void, nativeEnableEngineModuleLog)(JNIEnv*, jclass, jint module, jboolean on) {
    // An unknown number would add a module of its own to the table for every call.
    if (module < MODULE_DEFAULT || module > MODULE_LUA) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "nativeEnableEngineModuleLog: unknown module %d, ignored\n", module);
        return;
    }
    enable_module_log(static_cast<MODULE_TYPE>(module), on != JNI_FALSE);
}
