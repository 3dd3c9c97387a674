// Library load and the LMVDataInteraction side of the platform callbacks.
#include <jni.h>

#include "ar_bridge_jni_callbacks.h"
#include "bridge_helper_android.h"
#include "egl_backend/java_string.h"
#include "egl_backend/jni_helper.h"
#include "engine/log/log.h"
#include "java_class_cache.h"

using ae::g_interaction;

// Set by nativeSetup; while it is null interaction_env returns null and every callback below
// returns early with its neutral result.
jobject g_interaction_object = nullptr;

namespace {

// The same version is asked of GetEnv and returned to the VM, which refuses the library when an
// unsupported value comes back.
constexpr jint kJniVersion = JNI_VERSION_1_4;

// The calling thread's environment, or null when the Java side never handed its object over or
// the thread cannot be attached.
JNIEnv* interaction_env() {
    // Checked before attaching, so no engine thread is attached to the VM before Java has called
    // nativeSetup.
    if (!g_interaction_object) return nullptr;
    JNIEnv* env = nullptr;
    // Any nonzero status from jni_setup_thread_env counts as failure, and the callback is skipped.
    if (ae::JniHelper::jni_setup_thread_env(&env) != 0) return nullptr;
    return env;
}

// Java exceptions thrown by a callback must not stay pending on an engine thread.
void after_call(JNIEnv* env, const char* method) {
    if (ae::clear_exception(env)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "java %s threw, exception cleared\n", method);
    }
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    // The VM pointer is stored even when the checks below fail and the load is refused.
    ae::JniHelper::s_g_jvm = vm;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK || !env) return -1;
    // Every native and callback relies on these entries without checking them again.
    if (!ae::init_interaction_callbacks(env) || !ae::BridgeHelperAndroid::init_class(env)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "JNI_OnLoad: java classes missing, library not usable\n");
        // Returning -1 makes the VM fail the library load, so Java's loadLibrary call throws
        // instead of the natives running with empty entries.
        return -1;
    }
    return kJniVersion;
}

// A null object clears the pointer, which switches every callback off again.
extern "C" JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_core_engine_LMVDataInteraction_nativeSetup(JNIEnv* env,
                                                                                                         jclass,
                                                                                                         jobject object) {
    // Kept for the rest of the process: callbacks may run on engine threads at any time.
    g_interaction_object = object ? env->NewGlobalRef(object) : nullptr;
}

void ArBridge_JNI_SetValue(int type, const std::string& key, const std::string& value) {
    JNIEnv* env = interaction_env();
    if (!env) return;
    jstring jkey = ae::utf8_to_java_string(env, key);
    jstring jvalue = ae::utf8_to_java_string(env, value);
    // The static method receives the object as its first argument, ahead of the scope and the
    // strings.
    env->CallStaticVoidMethod(g_interaction.interaction_class, g_interaction.set_value, g_interaction_object,
                              static_cast<jint>(type), jkey, jvalue);
    after_call(env, "setValue");
    // The local references are deleted only after after_call, so cleanup runs whether or not Java
    // threw.
    if (jkey) env->DeleteLocalRef(jkey);
    if (jvalue) env->DeleteLocalRef(jvalue);
}

std::string ArBridge_JNI_GetValue(int type, const std::string& key) {
    JNIEnv* env = interaction_env();
    if (!env) return std::string();
    jstring jkey = ae::utf8_to_java_string(env, key);
    auto result = static_cast<jstring>(env->CallStaticObjectMethod(
        g_interaction.interaction_class, g_interaction.get_value, g_interaction_object, static_cast<jint>(type), jkey));
    after_call(env, "getValue");
    if (jkey) env->DeleteLocalRef(jkey);
    // The exception is cleared before result is used, so the conversion runs with none pending.
    std::string value = ae::java_string_to_utf8(env, result);
    if (result) env->DeleteLocalRef(result);
    return value;
}

void ArBridge_JNI_UpdateVideoFrame(const std::string& path, int frame, const std::string& key, const std::string& extra) {
    JNIEnv* env = interaction_env();
    if (!env) return;
    // The three strings below are created inline with no names to delete; the local frame of 32
    // holds them and PopLocalFrame frees them together.
    if (env->PushLocalFrame(32) != 0) {
        ae::clear_exception(env);
        // A failed push leaves an out-of-memory error pending, which is cleared before the call is
        // skipped.
        return;
    }
    env->CallStaticVoidMethod(g_interaction.interaction_class, g_interaction.update_video_frame, g_interaction_object,
                              ae::utf8_to_java_string(env, path), static_cast<jint>(frame),
                              ae::utf8_to_java_string(env, key),
                              ae::utf8_to_java_string(env, extra));
    after_call(env, "updateVideoFrame");
    env->PopLocalFrame(nullptr);
}

bool ArBridge_JNI_UpdateWebViewFrame(int texture, int frame) {
    JNIEnv* env = interaction_env();
    if (!env) return true;
    if (env->PushLocalFrame(32) != 0) {
        ae::clear_exception(env);
        return true;
    }
    jboolean result = env->CallStaticBooleanMethod(g_interaction.interaction_class, g_interaction.update_webview_frame,
                                                   g_interaction_object, static_cast<jint>(texture),
                                                   static_cast<jint>(frame));
    after_call(env, "updateWebViewFrame");
    env->PopLocalFrame(nullptr);
    // Any nonzero jboolean from Java counts as true.
    return result != JNI_FALSE;
}

void ArBridge_JNI_OnInteractionFinish(float x, float y, float z) {
    JNIEnv* env = interaction_env();
    if (!env) return;
    // No local references are made here, so unlike the frame updates no frame is pushed.
    env->CallStaticVoidMethod(g_interaction.interaction_class, g_interaction.on_interaction_finish, g_interaction_object,
                              static_cast<jfloat>(x), static_cast<jfloat>(y), static_cast<jfloat>(z));
    after_call(env, "onInteractionFinish");
}
