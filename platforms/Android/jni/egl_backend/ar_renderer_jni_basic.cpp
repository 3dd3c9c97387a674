// The renderer's context natives: set-up and tear-down of the two GL contexts, the display
// surface, and Java Runnables run on the GL workers.
#include <android/native_window_jni.h>

#include "egl_backend/ar_renderer_natives.h"
#include "egl_backend/ar_renderer_state.h"
#include "egl_backend/java_string.h"
#include "egl_backend/jni_helper.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/filter_framework/handle_registry.h"
#include "engine/filter_framework/pixel_read_target.h"
#include "engine/filter_framework/target_view.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"

namespace ae {

namespace renderer {

// Looked up by attach_render_worker on the Java renderer's class; it stays null when that class
// has no such method.
jmethodID frame_render_started_callback = nullptr;
jmethodID frame_render_finished_callback = nullptr;
SourceTexture* input_source = nullptr;
float texture_matrix[16] = {};
// The window last taken from a Java Surface; replace_native_window and nativeContextDestroy
// release it.
ANativeWindow* native_window = nullptr;
// The EGL surface made from native_window; nativeBindTargetSurface replaces it and
// nativeContextDestroy releases it.
void* egl_surface = nullptr;

// ANativeWindow_fromSurface acquires a reference, so the old window is released before the new one
// is taken. Passing a null surface just drops the current window, which is how
// nativeContextDestroy uses it.
void replace_native_window(JNIEnv* env, jobject surface) {
    if (native_window) ANativeWindow_release(native_window);
    native_window = surface ? ANativeWindow_fromSurface(env, surface) : nullptr;
}

}  // namespace renderer

// ExceptionDescribe logs the pending exception and ExceptionClear removes it, so later JNI calls
// on this thread are allowed again.
void clear_java_exception(JNIEnv* env) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
}

namespace {

// A missing callback leaves its id null; the lookup's NoSuchMethodError must not stay pending.
jmethodID find_method(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID method = env->GetMethodID(cls, name, signature);
    // GetMethodID returns null and leaves a NoSuchMethodError pending when the method is missing.
    if (env->ExceptionCheck()) env->ExceptionClear();
    return method;
}

// Runs on the render worker through Context::run_sync in nativeContextInit, after _s_cloned_thiz
// is set, because the callbacks are looked up on that object's runtime class.
void attach_render_worker() {
    _s_is_render_env_attached = JniHelper::jni_setup_thread_env(&_s_render_env);
    // If the attach gave no environment, the callback ids keep whatever values they had before.
    if (!_s_render_env) return;
    jclass cls = _s_render_env->GetObjectClass(_s_cloned_thiz);
    _s_pixel_read_callback =
        find_method(_s_render_env, cls, "pixelReadCallback", "(Ljava/nio/ByteBuffer;JIIIIILjava/lang/String;II)Z");
    renderer::frame_render_started_callback = find_method(_s_render_env, cls, "onFrameRenderStarted", "(J)V");
    renderer::frame_render_finished_callback = find_method(_s_render_env, cls, "onFrameRenderFinished", "(J)V");
    _s_snap_shot_callback = find_method(_s_render_env, cls, "onSnapShotFinished", "(Landroid/graphics/Bitmap;J)V");
    _s_render_env->DeleteLocalRef(cls);
}

// unattached_message is a format string that takes the file name and line number. The run method
// is looked up on the object's own class, so any Runnable implementation works.
void run_java_runnable(JNIEnv* env, jobject runnable, const char* unattached_message) {
    if (!env) {
        print_log(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, unattached_message, "ar_renderer_jni_basic", __LINE__);
        return;
    }
    jclass cls = env->GetObjectClass(runnable);
    if (!cls) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "Unable to find  Ljava/lang/Runnable class\n");
        return;
    }
    jmethodID run = env->GetMethodID(cls, "run", "()V");
    if (run) {
        env->CallVoidMethod(runnable, run);
        // An exception thrown by run is logged and cleared, so the worker's environment stays
        // usable for the next call.
        clear_java_exception(env);
    } else {
        env->ExceptionClear();
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "Unable to find method run:()V\n");
    }
    env->DeleteLocalRef(cls);
}

// A local reference is valid only on the calling thread, so the worker gets a global one. run_sync
// returns only after the runnable has finished, so deleting the global reference afterwards is in
// order. Any type other than CONTEXT_IO runs with the render worker's environment.
void run_runnable_on(JNIEnv* caller, jobject runnable, ContextType type) {
    if (!runnable) return;
    jobject global = caller->NewGlobalRef(runnable);
    ContextDispatcher::get_instance()->run_sync(
        [global, type] {
            if (type == CONTEXT_IO) {
                run_java_runnable(_s_io_env, global, "(%s:%d:) Unable to attach to io thread.\n");
            } else {
                run_java_runnable(_s_render_env, global, "(%s:%d:) Unable to attach to current thread.\n");
            }
        },
        type);
    caller->DeleteGlobalRef(global);
}

}  // namespace

}  // namespace ae

using namespace ae;

extern "C" {

jboolean AE_RENDERER_NATIVE(nativeContextInit)(JNIEnv* env, jobject thiz, jlong shared_context, jstring version) {
    register_defalut_log_module();
    // A version mismatch returns false before any context, reference or thread attachment exists.
    if (!Constants::check_version(java_string_to_utf8(env, version))) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when calling nativeContextInit the jar and so version is not identical\n");
        return JNI_FALSE;
    }
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "calling LMVRenderer_nativeContextInit... : %ld",
              static_cast<long>(shared_context));
    _s_paused_render = false;

    // Before anything reaches the dispatcher, which would set the render context up unshared.
    void* shared = reinterpret_cast<void*>(shared_context);
    // Example: a shared_context of 0 passes nullptr, giving an unshared context; a nonzero handle
    // is passed by the address of the local copy.
    if (!Context::get_instance()->setup(shared ? &shared : nullptr)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeContextInit could not set up the render context\n");
        // Nothing may stay half made: every other native now refuses instead of reaching the
        // dispatcher, which would make an unshared context that Java never asked for.
        Context::release_instance();
        Constants::s_sdk_and_so_version_is_identical = false;
        return JNI_FALSE;
    }

    // The JVM is stored for JniHelper, which uses it to attach the worker threads just below.
    env->GetJavaVM(&_s_global_jvm);
    JniHelper::s_g_jvm = _s_global_jvm;
    _s_cloned_thiz = env->NewGlobalRef(thiz);
    Context::get_instance()->run_sync(attach_render_worker);
    ContextDispatcher::get_instance()->run_sync(
        [] { _s_is_io_env_attached = JniHelper::jni_setup_thread_env(&_s_io_env); }, CONTEXT_IO);
    return JNI_TRUE;
}

jlong AE_RENDERER_NATIVE(nativeGetEGLContext)(JNIEnv*, jobject) {
    AE_JNI_VERSION_GUARD(0);
    // The EGL context pointer is handed to Java as a plain jlong handle.
    return static_cast<jlong>(reinterpret_cast<intptr_t>(Context::get_instance()->get_egl_context()));
}

// Tear-down mirrors nativeContextInit. First the window, surface and textures go, then the workers
// are detached, then the global references are dropped, and last the context is purged and
// released.
void AE_RENDERER_NATIVE(nativeContextDestroy)(JNIEnv* env, jobject) {
    AE_JNI_VERSION_GUARD();
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "calling LMVFilter_nativeContextDestroy...");
    Context* render = Context::get_instance();
    renderer::replace_native_window(env, nullptr);
    if (renderer::egl_surface) {
        render->release_egl_surface(renderer::egl_surface);
        renderer::egl_surface = nullptr;
    }
    if (_s_output_texture) {
        _s_output_texture->release(true);
        _s_output_texture = nullptr;
    }
    if (_watermark_texture_object) {
        _watermark_texture_object->release(true);
        _watermark_texture_object = nullptr;
    }
    // Textures Java still holds go with the context (the purge below deletes them on it), and
    // their handles with them: a later context must not take them for its own.
    const std::vector<TextureObject*> held_by_java = HandleRegistry::take_all<TextureObject>();
    {
        // The capture textures are shared with other threads through this mutex, so they are
        // returned to the pool while it is held.
        std::lock_guard<std::mutex> lock(_s_capture_tex_mutex);
        if (TexturePool* pool = render->get_texture_pool()) {
            for (TextureObject* texture : _s_capture_tex_obj) pool->return_object(texture);
            for (TextureObject* texture : held_by_java) pool->return_object(texture);
        }
        // Swapping with an empty vector frees the capacity too, not just the elements.
        std::vector<TextureObject*>().swap(_s_capture_tex_obj);
    }
    delete _s_pixel_read_finished;
    _s_pixel_read_finished = nullptr;

    render->run_sync([] {
        // The worker is detached only when the attach call at init returned 0.
        if (_s_is_render_env_attached == 0) {
            JniHelper::jni_detach_thread_env();
            _s_render_env = nullptr;
        }
    });
    _s_global_jvm = nullptr;
    ContextDispatcher::get_instance()->run_sync(
        [] {
            if (_s_is_io_env_attached == 0) {
                JniHelper::jni_detach_thread_env();
                _s_io_env = nullptr;
            }
        },
        CONTEXT_IO);
    _s_surface_map.clear();
    env->DeleteGlobalRef(_s_cloned_thiz);
    delete _snap_shot_finished;
    _snap_shot_finished = nullptr;
    {
        std::lock_guard<std::mutex> lock(_snap_bitmap_mutex);
        // The bitmap reference is deleted and nulled under its mutex, so a thread holding the same
        // mutex sees either a live reference or null.
        if (_snap_shot_bitmap) env->DeleteGlobalRef(_snap_shot_bitmap);
        _snap_shot_bitmap = nullptr;
    }
    _s_cloned_thiz = nullptr;
    // The purge deletes the textures returned to the pool above. It runs on the context, so it
    // must come before the context is released.
    render->purge();
    ContextDispatcher::release_instance();
    Context::release_instance();
    // With the flag false, the guarded natives refuse until nativeContextInit succeeds again.
    Constants::s_sdk_and_so_version_is_identical = false;
}

void AE_RENDERER_NATIVE(nativeBindTargetSurface)(JNIEnv* env, jobject, jobject surface) {
    AE_JNI_VERSION_GUARD();
    renderer::replace_native_window(env, surface);
    Context* render = Context::get_instance();
    // The old EGL surface is released only after the new window is taken. The new surface is then
    // made from that window and made current.
    if (renderer::egl_surface) render->release_egl_surface(renderer::egl_surface);
    renderer::egl_surface = render->create_egl_surface(renderer::native_window);
    render->use_egl_surface(renderer::egl_surface);
}

void AE_RENDERER_NATIVE(nativeSwapBuffer)(JNIEnv*, jobject) {
    AE_JNI_VERSION_GUARD();
    Context::get_instance()->swap_buffer();
}

// Blocks the Java caller until the runnable has finished on the render worker.
void AE_RENDERER_NATIVE(nativeRunSyncOnRenderContext)(JNIEnv* env, jobject, jobject runnable) {
    AE_JNI_VERSION_GUARD();
    run_runnable_on(env, runnable, CONTEXT_RENDER);
}

// Blocks the Java caller until the runnable has finished on the IO worker, the same context used
// for content and script loads.
void AE_RENDERER_NATIVE(nativeRunSyncOnIOContext)(JNIEnv* env, jobject, jobject runnable) {
    AE_JNI_VERSION_GUARD();
    run_runnable_on(env, runnable, CONTEXT_IO);
}

}  // extern "C"
