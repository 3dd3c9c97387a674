// Natives of LMVScriptEnvironment: Java's key-value data for the case scripts. Each set replaces
// what Java set before; only the values map is emptied, so whole numbers that scripts stored stay.
#include <jni.h>

#include "bridge_helper_android.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/bridge/map_data.h"

using ae::BridgeHelperAndroid;

#define AE_ENVIRONMENT_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_engine_LMVScriptEnvironment_##name

namespace {

void replace_values(JNIEnv* env, ae::MapData* target, jobject map) {
    target->clear_values();
    BridgeHelperAndroid::jhashmap_to_mapdata(env, map, *target);
}

}  // namespace

AE_ENVIRONMENT_NATIVE(void, nativeSetSharedEnvironment)(JNIEnv* env, jclass, jobject map) {
    replace_values(env, ae::ar_application_get_shared_environment(), map);
}

AE_ENVIRONMENT_NATIVE(jobject, nativeGetSharedEnvironment)(JNIEnv* env, jclass) {
    return BridgeHelperAndroid::mapdata_to_jhashmap(env, *ae::ar_application_get_shared_environment());
}

AE_ENVIRONMENT_NATIVE(void, nativeSetDataPip)(JNIEnv* env, jclass, jobject map) {
    replace_values(env, ae::ar_application_get_native_data_pipe(), map);
}
