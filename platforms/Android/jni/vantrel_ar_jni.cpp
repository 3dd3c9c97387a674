// Natives of LMVEngine and LMVMessage, and the message callback to Java.
#include <jni.h>

#include <memory>
#include <mutex>

#include "ar_bridge_android_impl.h"
#include "ar_bridge_jni_callbacks.h"
#include "bridge_helper_android.h"
#include "egl_backend/java_string.h"
#include "egl_backend/jni_helper.h"
#include "engine/base/application/ar_application_context.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine_thread_handoff.h"
#include "java_class_cache.h"
#include "egl_backend/jni_version_guard.h"

using ae::BridgeHelperAndroid;

jobject g_message_object = nullptr;

namespace {

// Keeps an application start and an engine teardown from running into each other; held while
// their jobs run on the GL threads.
std::mutex g_engine_mutex;

}  // namespace

#define AE_ENGINE_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_engine_LMVEngine_##name
#define AE_MESSAGE_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_message_LMVMessage_##name

AE_ENGINE_NATIVE(jboolean, libraryHasLoaded)(JNIEnv*, jclass) { return JNI_TRUE; }

AE_ENGINE_NATIVE(jboolean, nativeSetup)(JNIEnv* env, jclass, jstring version) {
    if (!version) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeSetup without a version\n");
        return JNI_FALSE;
    }
    if (!ae::Constants::check_version(ae::java_string_to_utf8(env, version))) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when calling nativeSetup the jar and so version is not identical\n");
        return JNI_FALSE;
    }
    print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "jni::nativeSetup");
    // Installed on the render thread, where messages from Java are dispatched. Without a render
    // worker nothing runs, and the caller learns that no messages would reach it.
    bool installed = false;
    ae::Context* context = ae::Context::get_instance();
    if (context) {
        context->run_sync([&installed] {
            // One port for the process: the bridge keeps only its address, which other threads may
            // be calling through, so a later setup installs the same one instead of a new one that
            // would leave the old one to leak (or be freed under a caller).
            static ae::ArBridgeAndroidImpl* const port = new ae::ArBridgeAndroidImpl();
            ae::ArBridge::get_instance()->set_bridge_interface(port);
            installed = true;
        });
    }
    return installed ? JNI_TRUE : JNI_FALSE;
}

AE_ENGINE_NATIVE(void, nativeSetConfig)(JNIEnv* env, jclass, jstring key, jstring value) {
    AE_JNI_VERSION_GUARD();
    if (!key) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeSetConfig without a key\n");
        return;
    }
    if (!value || ae::java_string_to_utf8(env, key) != "grading") return;
    ae::AREngineConfigs::get_instance()->update_config(ae::java_string_to_utf8(env, value));
}

AE_ENGINE_NATIVE(jboolean, nativeCreateApp)(JNIEnv*, jclass, jint preview_width, jint preview_height,
                                            jint window_width, jint window_height, jfloat value) {
    AE_JNI_VERSION_GUARD(JNI_FALSE);
    std::lock_guard<std::mutex> lock(g_engine_mutex);
    bool started = false;
    // The start runs on the render thread but is queued on the IO thread first, behind any content
    // load posted before it: a restart would otherwise delete the controller under a running load.
    const bool ran = ae::run_on_io_context_and_wait([&] {
        ae::run_on_render_context_and_wait([&] {
            // A second start replaces the running main application.
            if (!BridgeHelperAndroid::g_is_destoryed) ae::ar_application_destroy_app();
            ae::ARApplicationContext context;
            context.preview_width = preview_width;
            context.preview_height = preview_height;
            context.window_width = window_width;
            context.window_height = window_height;
            context.platform_value = value;
            context.platform_name = "android";
            started = ae::ar_application_create_app(new ae::ARPreferenceAndroidImpl(), context);
            BridgeHelperAndroid::g_is_destoryed = !started;
        });
    });
    if (!ran) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeCreateApp before the render context was set up, nothing started\n");
    }
    return started ? JNI_TRUE : JNI_FALSE;
}

AE_ENGINE_NATIVE(void, nativeSetTargetInfo)(JNIEnv*, jclass) {}

AE_ENGINE_NATIVE(void, nativeOnPause)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    ae::run_on_render_context_and_wait([] { ae::ar_application_run_app_command("pause", true); });
}

AE_ENGINE_NATIVE(void, nativeOnResume)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    ae::run_on_render_context_and_wait([] { ae::ar_application_run_app_command("resume", true); });
}

AE_ENGINE_NATIVE(void, nativeDestroyEngine)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    std::lock_guard<std::mutex> lock(g_engine_mutex);
    // Interrupted first, so that frames leave the application alone while the IO thread, behind
    // any load still queued there, takes it down.
    ae::run_on_render_context_and_wait([] { ae::ar_application_interrupt(); });
    ae::run_on_io_context_and_wait([] {
        BridgeHelperAndroid::g_is_destoryed = true;
        ae::ar_application_destroy_app();
    });
}

AE_ENGINE_NATIVE(void, nativeSetEngineBlendState)(JNIEnv*, jclass, jint state) {
    AE_JNI_VERSION_GUARD();
    ae::ar_application_set_engine_blend_state(state);
}

AE_ENGINE_NATIVE(jboolean, nativeIsAppControllerInterrupt)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD(JNI_FALSE);
    return ae::ar_application_is_interrupted() ? JNI_TRUE : JNI_FALSE;
}

AE_ENGINE_NATIVE(void, nativeFinalize)(JNIEnv*, jclass) { AE_JNI_VERSION_GUARD(); }

AE_MESSAGE_NATIVE(void, sendMessageToEngine)(JNIEnv* env, jclass, jint type, jint msg_id, jobject payload,
                                              jint response_id) {
    std::unique_ptr<ae::MapData> map(BridgeHelperAndroid::jhashmap_to_mapdata(env, payload));
    ae::ContextDispatcher::get_instance()->run_sync(
        [&] { ae::ArBridge::get_instance()->dispatch_message(type, msg_id, *map, response_id); }, ae::CONTEXT_RENDER);
}

AE_MESSAGE_NATIVE(jint, getMessageID)(JNIEnv*, jclass) { return ae::ArBridge::get_instance()->get_message_id(); }

AE_MESSAGE_NATIVE(void, nativeSetup)(JNIEnv* env, jclass, jobject object) {
    // The earlier reference is kept: an engine thread may be in the middle of a call with it.
    g_message_object = object ? env->NewGlobalRef(object) : nullptr;
}

AE_MESSAGE_NATIVE(void, nativeFinalize)(JNIEnv*, jclass) { g_message_object = nullptr; }

extern "C" void ArBridge_JNI_SendMessageToJava(int type, int msg_id, const ae::MapData& data, int response_id) {
    jobject object = g_message_object;
    if (!object) return;
    JNIEnv* env = nullptr;
    if (ae::JniHelper::jni_setup_thread_env(&env) != 0) return;
    if (env->PushLocalFrame(32) != 0) {
        ae::clear_exception(env);
        return;
    }
    jobject map = BridgeHelperAndroid::mapdata_to_jhashmap(env, data);
    env->CallStaticVoidMethod(ae::g_utilclasses.message_class, ae::g_utilclasses.message_receive, object,
                              static_cast<jint>(type), static_cast<jint>(msg_id), map, static_cast<jint>(response_id));
    if (ae::clear_exception(env)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "java receiveMsgFromEngine threw, exception cleared\n");
    }
    env->PopLocalFrame(nullptr);
}
