// The renderer's input, output, texture and frame natives: they feed the filter manager's
// pipeline and render one frame per nativeUpdateInputTexture, bracketed by the Java callbacks.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <string>

#include "egl_backend/ar_renderer_natives.h"
#include "egl_backend/ar_renderer_state.h"
#include "egl_backend/java_string.h"
#include "engine/context/context.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/handle_registry.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"

using namespace ae;

namespace {

// The texture kind is recorded before the source exists, so later nativeSetInputTexture calls are
// checked against it. The dynamic_cast leaves renderer::input_source null when the manager's
// source is not a SourceTexture, and every texture, matrix and frame native below then returns
// early.
void create_input_source(SourceType type, jint rotation, jint texture_type) {
    _s_input_texture_type = texture_type;
    FilterManager* manager = FilterManager::get_instance();
    manager->create_input_source(type, static_cast<RotationMode>(rotation), static_cast<InternalTexType>(texture_type));
    renderer::input_source = dynamic_cast<SourceTexture*>(manager->get_input_source());
}

// An OES input accepts only GL_TEXTURE_EXTERNAL_OES and a 2D input only GL_TEXTURE_2D; any other
// recorded kind accepts every target.
bool target_matches_input_type(jint target) {
    if (_s_input_texture_type == INTERNAL_TEX_TYPE_OES) return target == GL_TEXTURE_EXTERNAL_OES;
    if (_s_input_texture_type == INTERNAL_TEX_TYPE_2D) return target == GL_TEXTURE_2D;
    return true;
}

// Gives -1 when no input source exists, so the callbacks still get a value.
long long sync_pts() { return renderer::input_source ? renderer::input_source->get_sync_pts() : -1; }

// Skips silently until the render thread has an environment, the Java renderer object is held and
// the method id is set. Clearing afterwards keeps a throwing callback from leaving an exception
// pending for the render thread's next JNI call.
void call_frame_callback(jmethodID callback, long long pts) {
    if (!callback || !_s_render_env || !_s_cloned_thiz) return;
    _s_render_env->CallVoidMethod(_s_cloned_thiz, callback, static_cast<jlong>(pts));
    clear_java_exception(_s_render_env);
}

// Each callback gets sync_pts() read at its own moment, not the pts argument, so the finished
// callback sees the value read again after rendering. While paused, both callbacks still fire
// around an empty frame.
void render_frame(long long pts) {
    call_frame_callback(renderer::frame_render_started_callback, sync_pts());
    if (!_s_paused_render) FilterManager::get_instance()->render(pts);
    call_frame_callback(renderer::frame_render_finished_callback, sync_pts());
}

}  // namespace

extern "C" {

void AE_RENDERER_NATIVE(nativeCreateInputSource)(JNIEnv*, jobject, jint rotation, jint texture_type) {
    AE_JNI_VERSION_GUARD();
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "calling LMVFilter_nativeCCreateInputSource...");
    // Shares create_input_source with the sync variant below; the two differ only in the source
    // type.
    create_input_source(SOURCE_TYPE_TEXTURE, rotation, texture_type);
}

void AE_RENDERER_NATIVE(nativeCreateSyncInputSource)(JNIEnv*, jobject, jint rotation, jint texture_type) {
    AE_JNI_VERSION_GUARD();
    create_input_source(SOURCE_TYPE_ABSOLUTE_SYNC, rotation, texture_type);
}

void AE_RENDERER_NATIVE(nativeSetInputSourceRotation)(JNIEnv*, jobject, jint rotation) {
    AE_JNI_VERSION_GUARD();
    // The caller waits until the rotation has been set on the context's thread.
    Context::get_instance()->run_sync(
        [rotation] { FilterManager::get_instance()->set_input_source_rotation(static_cast<RotationMode>(rotation)); });
}

void AE_RENDERER_NATIVE(nativeDestroyInputSource)(JNIEnv*, jobject) {
    AE_JNI_VERSION_GUARD();
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "calling LMVFilter_nativeDestroyInputSource...");
    FilterManager::get_instance()->destroy_input_source();
    // With the pointer cleared, every texture, matrix and frame native is a no-op until a new
    // source is created.
    renderer::input_source = nullptr;
}

void AE_RENDERER_NATIVE(nativeSetSourceSyncProperty)(JNIEnv*, jobject, jboolean on) {
    AE_JNI_VERSION_GUARD();
    // Any jboolean other than JNI_TRUE counts as off.
    FilterManager::get_instance()->set_source_sync_property(on == JNI_TRUE);
}

void AE_RENDERER_NATIVE(nativeSetInputTexture)(JNIEnv* env, jobject, jint target, jint texture_id, jint width,
                                               jint height) {
    AE_JNI_VERSION_GUARD();
    if (!target_matches_input_type(target)) {
        // If FindClass itself fails, its own pending exception goes back to Java instead.
        jclass error = env->FindClass("java/lang/IllegalArgumentException");
        if (error) {
            env->ThrowNew(error, "In nativeSetInputTexture: targetType not match!!");
            env->DeleteLocalRef(error);
        }
        // Sampling a texture through the wrong target draws garbage: the texture is refused.
        return;
    }
    // A texture_id of -1 means no texture and is ignored, as is any call made before an input
    // source exists.
    if (!renderer::input_source || texture_id == -1) return;
    // The lambda captures this copy by value, so it uses the source current at the call rather
    // than reading renderer::input_source on the context thread.
    SourceTexture* source = renderer::input_source;
    Context::get_instance()->run_sync([=] {
        print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "nativeSetInputTexture [%d | %d | %dx%d]", target, texture_id,
                  width, height);
        source->set_texture_id(static_cast<unsigned>(texture_id), width, height, target);
    });
}

void AE_RENDERER_NATIVE(nativeUpdateTextureMatrix)(JNIEnv* env, jobject, jfloatArray matrix) {
    AE_JNI_VERSION_GUARD();
    if (!renderer::input_source || !matrix) return;
    // Arrays shorter than 16 floats are ignored; from longer ones only the first 16 are copied.
    if (env->GetArrayLength(matrix) < 16) return;
    void* values = env->GetPrimitiveArrayCritical(matrix, nullptr);
    if (!values) return;
    // Between the critical get and release only the memcpy runs, since no JNI call is allowed
    // while the array is pinned; mode 0 then releases the array.
    std::memcpy(renderer::texture_matrix, values, sizeof(renderer::texture_matrix));
    env->ReleasePrimitiveArrayCritical(matrix, values, 0);
    // The source gets the shared renderer::texture_matrix buffer, not a copy of its own.
    renderer::input_source->set_matrix_param(renderer::texture_matrix);
}

void AE_RENDERER_NATIVE(nativeSetAlgoPts)(JNIEnv*, jobject, jlong pts) {
    AE_JNI_VERSION_GUARD();
    if (renderer::input_source) renderer::input_source->set_pts_param(pts);
}

void AE_RENDERER_NATIVE(nativeSetIsRender)(JNIEnv*, jobject, jboolean on) {
    AE_JNI_VERSION_GUARD();
    if (renderer::input_source) renderer::input_source->set_is_render(on == JNI_TRUE);
}

void AE_RENDERER_NATIVE(nativeUpdateInputTexture)(JNIEnv*, jobject, jlong pts) {
    AE_JNI_VERSION_GUARD();
    if (!renderer::input_source) return;
    // One frame per call: the Java caller blocks until the frame and both callbacks have run on
    // the render context.
    Context::get_instance()->run_sync([pts] { render_frame(pts); });
}

jlong AE_RENDERER_NATIVE(nativeFetchTexture)(JNIEnv*, jobject, jint target, jint width, jint height) {
    AE_JNI_VERSION_GUARD(0);
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    // Only the target differs from the default attributes.
    attributes.target = target;
    TexturePool* pool = Context::get_instance()->get_texture_pool();
    TextureObject* texture = pool ? pool->fetch_object(width, height, &attributes) : nullptr;
    // Reached both when there is no pool and when the pool cannot allocate; Java then gets 0.
    if (!texture) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "Damn it! Texture allocating failed!!\n");
        return 0;
    }
    // Java hands the number back later; only numbers issued here, and not yet given back, resolve.
    HandleRegistry::issue(texture);
    // The handle is the object's address widened to jlong, e.g. the value Java later passes to
    // nativeGetTextureId and nativeReturnTexture.
    return static_cast<jlong>(reinterpret_cast<intptr_t>(texture));
}

jint AE_RENDERER_NATIVE(nativeGetTextureId)(JNIEnv*, jobject, jlong handle) {
    AE_JNI_VERSION_GUARD(-1);
    TextureObject* texture = HandleRegistry::find<TextureObject>(handle);
    // Handles never issued, or already returned, give -1.
    if (!texture) return -1;
    unsigned name = 0;
    // Capturing name by reference works because run_sync returns only after the job has run.
    Context::get_instance()->run_sync([&] { name = texture->get_texture(); });
    return static_cast<jint>(name);
}

void AE_RENDERER_NATIVE(nativeReturnTexture)(JNIEnv*, jobject, jlong handle) {
    AE_JNI_VERSION_GUARD();
    // take removes the handle, so returning the same number twice finds nothing the second time
    // and does nothing.
    TextureObject* texture = HandleRegistry::take<TextureObject>(handle);
    if (!texture) return;
    if (TexturePool* pool = Context::get_instance()->get_texture_pool()) pool->return_object(texture);
}

jstring AE_RENDERER_NATIVE(nativeAddOutputTexture)(JNIEnv* env, jobject, jint target, jint texture_id, jint width,
                                                   jint height, jint rotation, jint fill_mode) {
    AE_JNI_VERSION_GUARD(utf8_to_java_string(env, ""));
    // One wrapper is made lazily, at zero size, on the first call and is kept for the process.
    if (!_s_output_texture) {
        TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
        _s_output_texture = new TextureObject(0, 0, false, &attributes);
    }
    // Each call re-points the one wrapper at the given Java texture, unless the id is -1, before a
    // new output target is made on it.
    if (texture_id != -1) _s_output_texture->set_texture(static_cast<unsigned>(texture_id), width, height, target);
    const std::string id = FilterManager::get_instance()->create_output_target(
        _s_output_texture, static_cast<RotationMode>(rotation), static_cast<FillMode>(fill_mode));
    return utf8_to_java_string(env, id);
}

jstring AE_RENDERER_NATIVE(nativeAddOutputSurface)(JNIEnv* env, jobject, jobject surface, jint width, jint height,
                                                   jint rotation, jint fill_mode) {
    AE_JNI_VERSION_GUARD(utf8_to_java_string(env, ""));
    if (!surface) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when addOutputSurface, the surface is null\n");
        return utf8_to_java_string(env, "");
    }
    jclass cls = env->GetObjectClass(surface);
    if (!cls) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when addOutputSurface, the clz is null\n");
        return utf8_to_java_string(env, "");
    }
    // A failed lookup leaves NoSuchMethodError pending, so it is cleared before the early return.
    jmethodID hash_code = env->GetMethodID(cls, "hashCode", "()I");
    if (!hash_code) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when addOutputSurface, the get_code_method or run is null\n");
        return utf8_to_java_string(env, "");
    }
    // The int hash is widened into the map's 64-bit key.
    const int64_t key = env->CallIntMethod(surface, hash_code);
    env->DeleteLocalRef(cls);
    if (env->ExceptionCheck()) {
        // A Surface whose hashCode throws cannot be told apart from others: refuse it.
        env->ExceptionDescribe();
        env->ExceptionClear();
        return utf8_to_java_string(env, "");
    }
    FilterManager* manager = FilterManager::get_instance();
    auto known = _s_surface_map.find(key);
    // A Surface already added only has its target resized and its existing id returned; the
    // rotation and fill mode of this call are not applied.
    if (known != _s_surface_map.end()) {
        print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "just adjusting size of surface[%lld] instead creating new one",
                  static_cast<long long>(key));
        manager->set_output_target_size_by_addr(known->second, width, height);
        return utf8_to_java_string(env, known->second);
    }
    // The previous window is released and the new one held; the target is then made on
    // renderer::native_window.
    renderer::replace_native_window(env, surface);
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "creating new target_surface for surface[%lld]",
              static_cast<long long>(key));
    const std::string id = manager->create_output_target(renderer::native_window, width, height,
                                                         static_cast<RotationMode>(rotation),
                                                         static_cast<FillMode>(fill_mode));
    // Recorded so that removal by id and a repeated add can find this Surface.
    _s_surface_map[key] = id;
    return utf8_to_java_string(env, id);
}

void AE_RENDERER_NATIVE(nativeUpdateOutputSurfaceRotation)(JNIEnv* env, jobject, jstring id, jint rotation) {
    AE_JNI_VERSION_GUARD();
    FilterManager::get_instance()->set_output_target_rotate_by_addr(java_string_to_utf8(env, id),
                                                                    static_cast<RotationMode>(rotation));
}

void AE_RENDERER_NATIVE(nativeRemoveOutputTargetByAddr)(JNIEnv* env, jobject, jstring id) {
    AE_JNI_VERSION_GUARD();
    const std::string target = java_string_to_utf8(env, id);
    // The map is keyed by hash, so the id is found by a linear search of the values, and at most
    // one entry is erased.
    for (auto entry = _s_surface_map.begin(); entry != _s_surface_map.end(); ++entry) {
        if (entry->second == target) {
            _s_surface_map.erase(entry);
            break;
        }
    }
    // The manager removes the target whether or not a Surface entry matched, so texture targets
    // are removed here too.
    FilterManager::get_instance()->remove_output_target_by_id(target);
}

void AE_RENDERER_NATIVE(nativeRemoveOutputAllTarget)(JNIEnv*, jobject) {
    AE_JNI_VERSION_GUARD();
    // Cleared together with the targets, so that re-adding a Surface builds a new target instead
    // of resizing a removed one.
    _s_surface_map.clear();
    FilterManager::get_instance()->release_output_targets();
}

void AE_RENDERER_NATIVE(nativeConnectCameraWithTarget)(JNIEnv*, jobject) {
    AE_JNI_VERSION_GUARD();
    FilterManager::get_instance()->connect_camera_with_targets();
}

}  // extern "C"
