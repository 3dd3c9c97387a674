// Test-only natives for the Java programs of the platform layer: an engine-side echo handler for
// bridge messages, direct calls of the platform ports, a second library-load call, a look at the
// application controller's start record and a recording stand-in of the filter pipeline. Nothing
// here ships.
#include <dlfcn.h>
#include <jni.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "ar_bridge_android_impl.h"
#include "bridge_helper_android.h"
#include "egl_backend/java_string.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/runnable.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/log/log.h"
#include "engine/log/str_format.h"
#include "host/log_sink.h"
#include "support/recording_engine_stage.h"

#define TEST_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_tests_android_TestHost_##name

// Every engine message of type `type` is sent back to Java as `type` + 1 with the same payload.
TEST_NATIVE(void, installEcho)(JNIEnv*, jclass, jint type) {
    ae::ArBridge::get_instance()->register_msg_handler(type, [type](int, int, const ae::MapData& data) {
        ae::ArBridge::get_instance()->send_message(type + 1, data);
    });
}

// Calls the library's JNI_OnLoad a second time, as a second load of the library would.
TEST_NATIVE(jint, callOnLoadAgain)(JNIEnv* env, jclass) {
    using OnLoad = jint (*)(JavaVM*, void*);
    auto on_load = reinterpret_cast<OnLoad>(dlsym(RTLD_DEFAULT, "JNI_OnLoad"));
    JavaVM* vm = nullptr;
    if (!on_load || env->GetJavaVM(&vm) != 0) return 0;
    return on_load(vm, nullptr);
}

TEST_NATIVE(void, setPreference)(JNIEnv* env, jclass, jint scope, jstring key, jstring value) {
    ae::ARPreferenceAndroidImpl().set_value(scope, ae::java_string_to_utf8(env, key),
                                            ae::java_string_to_utf8(env, value));
}

TEST_NATIVE(jstring, getPreference)(JNIEnv* env, jclass, jint scope, jstring key) {
    std::string value = ae::ARPreferenceAndroidImpl().get_value(scope, ae::java_string_to_utf8(env, key));
    return ae::utf8_to_java_string(env, value);
}

// The engine's bytes of a Java string, and a Java string of engine bytes, through the one conversion.
TEST_NATIVE(jbyteArray, engineBytes)(JNIEnv* env, jclass, jstring text) {
    const std::string bytes = ae::java_string_to_utf8(env, text);
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return array;
}

TEST_NATIVE(jstring, fromEngineBytes)(JNIEnv* env, jclass, jbyteArray array) {
    std::string bytes(static_cast<size_t>(env->GetArrayLength(array)), '\0');
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(&bytes[0]));
    return ae::utf8_to_java_string(env, bytes);
}

TEST_NATIVE(jboolean, updateWebViewFrame)(JNIEnv*, jclass, jint texture, jint frame) {
    return ae::ArBridge::get_instance()->update_webview_frame(texture, frame) ? JNI_TRUE : JNI_FALSE;
}

// Posts one runnable to each GL thread through the hub's platform port and waits until both ran;
// the result's bit 0 says the first ran on the render worker, bit 1 the second on the IO worker.
TEST_NATIVE(jint, runOnGlThreads)(JNIEnv*, jclass) {
    auto result = std::make_shared<std::atomic<int>>(0);
    auto main_job = std::make_shared<ae::FunctionRunnable>([result] {
        if (ae::Context::get_instance()->is_current()) *result |= 1;
    });
    auto io_job = std::make_shared<ae::FunctionRunnable>([result] {
        ae::Context* io = ae::ContextDispatcher::get_instance()->get_io_context();
        if (io && io->is_current()) *result |= 2;
    });
    ae::ArBridge::get_instance()->execute_on_gl_main_thread(main_job);
    ae::ArBridge::get_instance()->execute_on_gl_resload_thread(io_job);
    main_job.reset();
    io_job.reset();
    ae::ContextDispatcher::flush_instance();
    return result->load();
}

// "preview WxH window WxH value platform" of the controller's start record, "none" without a
// controller.
TEST_NATIVE(jstring, applicationContext)(JNIEnv* env, jclass) {
    ae::ARApplicationController* controller = ae::ARApplicationController::peek_instance();
    if (!controller) return ae::utf8_to_java_string(env, "none");
    const ae::ARApplicationContext& context = controller->get_application_context();
    const std::string text = ae::str_format("preview %dx%d window %dx%d value %g platform %s", context.preview_width,
                                            context.preview_height, context.window_width, context.window_height,
                                            static_cast<double>(context.platform_value), context.platform_name.c_str());
    return ae::utf8_to_java_string(env, text);
}

// The current application's run state (0 stopped, 1 running, 2 paused), -1 without one.
TEST_NATIVE(jint, currentApplicationState)(JNIEnv*, jclass) {
    ae::ARApplicationController* controller = ae::ARApplicationController::peek_instance();
    ae::ARApplication* application = controller ? controller->get_current_ar_application() : nullptr;
    return application ? application->get_run_state() : -1;
}

namespace {

ae::test::RecordingEngineStage* s_engine_stage = nullptr;

}  // namespace

// The engine stage stand-in in the process's pipeline, writing down every property set on it. The
// render context must be set up.
TEST_NATIVE(void, recordEnginePipeline)(JNIEnv*, jclass) { s_engine_stage = ae::test::RecordingEngineStage::install(); }

// What was set since the last call, each write followed by ";".
TEST_NATIVE(jstring, takeEnginePipelineCalls)(JNIEnv* env, jclass) {
    std::string calls;
    if (s_engine_stage) {
        for (const std::string& write : s_engine_stage->take()) calls += write + ";";
    }
    return ae::utf8_to_java_string(env, calls);
}

// The pipeline's filters that outlive cases go, the stand-in with them.
TEST_NATIVE(void, removeEnginePipeline)(JNIEnv*, jclass) {
    s_engine_stage = nullptr;
    ae::FilterManager::get_instance()->release_filters(true);
}

namespace {

std::mutex s_log_mutex;
std::string s_log;

}  // namespace

// From now on every engine log line is also kept, one per line, until takeLog. The log modules
// are switched on here as the renderer's context set-up does, so that lines written before it are
// seen too.
TEST_NATIVE(void, captureLog)(JNIEnv*, jclass) {
    register_defalut_log_module();
    ae::host::set_log_sink([](int, const std::string&, const std::string& text) {
        std::lock_guard<std::mutex> lock(s_log_mutex);
        s_log += text;
        if (s_log.empty() || s_log.back() != '\n') s_log += '\n';
    });
}

// The lines kept since the last call.
TEST_NATIVE(jstring, takeLog)(JNIEnv* env, jclass) {
    std::lock_guard<std::mutex> lock(s_log_mutex);
    jstring log = ae::utf8_to_java_string(env, s_log);
    s_log.clear();
    return log;
}
