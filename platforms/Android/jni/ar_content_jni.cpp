// Natives of LMVContent: case and template loads, their unloads, and the view sizes.
#include <jni.h>

#include <functional>
#include <mutex>
#include <string>

#include "ar_bridge_android_impl.h"
#include "bridge_helper_android.h"
#include "egl_backend/java_string.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/data/landmark.h"
#include "engine/log/log.h"
#include "engine_thread_handoff.h"
#include "egl_backend/jni_version_guard.h"

using ae::BridgeHelperAndroid;

#define AE_CONTENT_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_engine_LMVContent_##name

namespace {

// A load job holds it for its whole run on the IO thread; unload jobs take it too, so the steps of
// an unload never interleave with a load.
std::mutex g_content_mutex;

using LoadFunction = void (*)(const std::string&, ae::ARPreferenceInterface*, int, int, bool*);

// Loads take long (a script VM over the package, its resources), so they are queued on the IO
// thread and Java learns the outcome from the bridge messages they send.
void post_load(JNIEnv* env, jstring path, jint width, jint height, LoadFunction load, const char* what) {
    if (!path) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "%s without a path, nothing loaded\n", what);
        return;
    }
    const std::string package = ae::java_string_to_utf8(env, path);
    const bool posted = ae::post_to_io_context([package, width, height, load] {
        std::lock_guard<std::mutex> lock(g_content_mutex);
        load(package, new ae::ARPreferenceAndroidImpl(), width, height, &BridgeHelperAndroid::g_is_destoryed);
    });
    if (!posted) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "%s before the render context was set up, nothing loaded\n", what);
    }
}

// The whole unload is one IO job: it queues behind any load posted before it, and the Java
// thread waits for it without holding the content lock, which a queued load needs to make
// progress.
void unload(const std::function<void()>& steps) {
    ae::run_on_io_context_and_wait([&steps] {
        std::lock_guard<std::mutex> lock(g_content_mutex);
        steps();
    });
}

}  // namespace

AE_CONTENT_NATIVE(void, nativeLoadCase)(JNIEnv* env, jclass, jstring path, jint width, jint height) {
    AE_JNI_VERSION_GUARD();
    post_load(env, path, width, height, &ae::ar_application_load_case, "nativeLoadCase");
}

AE_CONTENT_NATIVE(void, nativeLoadTemplete)(JNIEnv* env, jclass, jstring path, jint width, jint height) {
    AE_JNI_VERSION_GUARD();
    post_load(env, path, width, height, &ae::ar_application_load_templete, "nativeLoadTemplete");
}

AE_CONTENT_NATIVE(void, nativeSetPreviewSize)(JNIEnv*, jclass, jint width, jint height) {
    AE_JNI_VERSION_GUARD();
    ae::ar_application_set_engine_framebuffer_size(width, height);
    ae::ar_application_set_preview_size(width, height);
}

AE_CONTENT_NATIVE(void, nativeSetWindowSize)(JNIEnv*, jclass, jint width, jint height) {
    AE_JNI_VERSION_GUARD();
    ae::ar_application_set_window_size(width, height);
}

AE_CONTENT_NATIVE(void, nativeUnloadCase)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    unload([] {
        ae::run_on_render_context_and_wait([] {
            ae::ar_application_unload_case();
            // A case may have paused face data; the next one takes it in again.
            ae::LandMark::get_instance()->set_data_update_state(0);
        });
        ae::ar_application_run_controller_command("unload_current_asset");
    });
}

AE_CONTENT_NATIVE(void, nativeUnloadTemplete)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    unload([] { ae::ar_application_unload_templete(); });
}
