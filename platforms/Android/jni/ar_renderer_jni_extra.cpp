// The renderer natives that need the engine: pixel readers keyed by the filter they read after,
// snapshots into a Java bitmap, read-back dumps and capture textures, Lua from Java, image upload
// into a texture handed to Java, purge, pipeline release and render pause. They share the
// renderer's process state, which the GL runtime owns.
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ar_renderer_callbacks.h"
#include "egl_backend/ar_renderer_state.h"
#include "egl_backend/java_string.h"
#include "egl_backend/jni_version_guard.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/map_data.h"
#include "engine/context/context.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/handle_registry.h"
#include "engine/filter_framework/image_decoder.h"
#include "engine/gl_objects/object_pools.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/log/log.h"
#include "engine_thread_handoff.h"

#define AE_RENDERER_EXTRA_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_renderer_LMVRenderer_##name

namespace {

// The size remembered with the snapshot bitmap; guarded by _snap_bitmap_mutex.
int g_snap_shot_size[2] = {0, 0};

// Holds its own copy of every argument, including the id as a std::string, so it can be captured
// by value into a job that runs after the JNI call has returned.
struct ReaderRequest {
    int width;
    int height;
    int rotation;
    int pixel_format;
    std::string pre_filter_id;
    int read_type;
};

// Runs `use` with a reader key fetched from the render context's pool and gives it back; false
// without a render context, whose pool the keys come from.
bool with_reader_key(const ReaderRequest& request, const std::function<void(ae::PixelInfo*)>& use) {
    ae::Context* render = ae::Context::peek_instance();
    // The key pool is used only while the render context has an EGL context.
    ae::PixelPool* pool = render && render->get_egl_context() ? render->get_pixel_pool() : nullptr;
    if (!pool) return false;
    ae::PixelInfo::Attributes attributes = ae::PixelInfo::_s_default_pixel_attributes;
    set_pixel_attribute(&attributes, request.rotation, request.pixel_format, request.pre_filter_id);
    ae::PixelInfo* key = pool->fetch_object(request.width, request.height, &attributes);
    if (!key) return false;
    // The pool does not key on rotation: a pooled record may carry another one.
    static_cast<ae::PixelInfo::Attributes*>(key->get_attributes())->rotation_mode = request.rotation;
    // The name and tag travel with the key. When the read-back arrives, on_pixel_read_finished
    // passes get_tag() to cacheTexObj as the read type and hands get_name() to Java.
    key->set_name(request.pre_filter_id);
    key->set_tag(request.read_type);
    use(key);
    // The key goes back to the pool as soon as `use` returns.
    key->release(true);
    return true;
}

// The request of a keyed native; false (logged) for a null id.
bool reader_request(JNIEnv* env, const char* native, jint width, jint height, jint rotation, jint pixel_format,
                    jstring id, jint read_type, ReaderRequest* request) {
    if (!id) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "%s: the pre-filter id is null, skipped\n", native);
        return false;
    }
    *request = {width, height, rotation, pixel_format, ae::java_string_to_utf8(env, id), read_type};
    return true;
}


}  // namespace

AE_RENDERER_EXTRA_NATIVE(void, nativeSetIsDumpAlgoPixel)(JNIEnv*, jclass, jboolean on) {
    AE_JNI_VERSION_GUARD();
    // Only JNI_TRUE switches dumping on; any other value switches it off.
    _is_dump_algo_pixel = on == JNI_TRUE;
}

AE_RENDERER_EXTRA_NATIVE(void, nativeSetSnapShotPic)(JNIEnv* env, jclass, jobject bitmap, jint width, jint height) {
    AE_JNI_VERSION_GUARD();
    if (!bitmap) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeSetSnapShotPic, the bitmap is null \n");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_snap_bitmap_mutex);
        // The first bitmap is stored without recording its size, so g_snap_shot_size stays {0,0}.
        // A later call of 720x1280 differs from that, so the bitmap is replaced and its size
        // recorded. A later call of the same size keeps the bitmap already held and ignores the
        // new one.
        if (!_snap_shot_bitmap) {
            // A global reference keeps the bitmap alive for on_snap_shot_finished, which runs
            // later on the render thread.
            _snap_shot_bitmap = env->NewGlobalRef(bitmap);
        } else if (width != g_snap_shot_size[0] || height != g_snap_shot_size[1]) {
            g_snap_shot_size[0] = width;
            g_snap_shot_size[1] = height;
            env->DeleteGlobalRef(_snap_shot_bitmap);
            _snap_shot_bitmap = env->NewGlobalRef(bitmap);
        }
    }
    // One callback object is made and then reused by every later request.
    if (!_snap_shot_finished) _snap_shot_finished = new ae::SnapShotFinished();
    // This only requests a snapshot. The pixels arrive through
    // SnapShotFinished::on_snap_shot_finished, which fills the bitmap held above.
    ae::FilterManager::get_instance()->get_snap_shot_pic(_snap_shot_finished);
}

AE_RENDERER_EXTRA_NATIVE(void, nativeSetPixelReaderRotation)(JNIEnv*, jclass, jint rotation) {
    AE_JNI_VERSION_GUARD();
    ae::FilterManager::get_instance()->set_pixel_reader_rotation(static_cast<ae::RotationMode>(rotation));
}

// The two floats are not used; Java keeps them for older callers.
AE_RENDERER_EXTRA_NATIVE(void, nativeCreatePixelReaderByPreFilterID)
(JNIEnv* env, jclass, jint width, jint height, jint rotation, jint pixel_format, jstring id, jint read_type, jfloat,
 jfloat) {
    AE_JNI_VERSION_GUARD();
    ReaderRequest request;
    if (!reader_request(env, "nativeCreatePixelReaderByPreFilterID", width, height, rotation, pixel_format, id,
                        read_type, &request)) {
        return;
    }
    // A null id is reported before the context check, so it is logged even when the renderer is
    // not ready.
    if (!ae::engine_contexts_ready()) return ae::log_without_render_context("nativeCreatePixelReaderByPreFilterID");
    ae::Context* render = ae::Context::peek_instance();
    if (!_s_pixel_read_finished) _s_pixel_read_finished = new ae::PixelReadFinished();
    ae::OnPixelReadFinishCallback* callback = _s_pixel_read_finished;
    // Creation is posted to the render context and not waited for, so this native returns before
    // the reader exists. The job captures the request and callback by value.
    render->run_async([request, callback] {
        with_reader_key(request,
                        [callback](ae::PixelInfo* key) { ae::FilterManager::get_instance()->create_pixel_reader(key, callback); });
    });
}

AE_RENDERER_EXTRA_NATIVE(void, nativeDestroyAllPixelReader)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    if (!ae::engine_contexts_ready()) return ae::log_without_render_context("nativeDestroyAllPixelReader");
    ae::FilterManager::get_instance()->release_pixel_read_target_list();
}

AE_RENDERER_EXTRA_NATIVE(void, nativeDestroyPixelReaderByPreFilterID)
(JNIEnv* env, jclass, jint width, jint height, jint rotation, jint pixel_format, jstring id, jint read_type) {
    AE_JNI_VERSION_GUARD();
    ReaderRequest request;
    if (!reader_request(env, "nativeDestroyPixelReaderByPreFilterID", width, height, rotation, pixel_format, id,
                        read_type, &request)) {
        return;
    }
    // Unlike creation, removal runs on the caller's thread. The missing-context message is also
    // logged when the pool hands back no key.
    if (!with_reader_key(request, [](ae::PixelInfo* key) {
            ae::FilterManager::get_instance()->release_pixel_read_target_list(key);
        })) {
        ae::log_without_render_context("nativeDestroyPixelReaderByPreFilterID");
    }
}

AE_RENDERER_EXTRA_NATIVE(void, nativeSetPixelReaderRotationByPixelInfo)
(JNIEnv* env, jclass, jint width, jint height, jint rotation, jint pixel_format, jstring id, jint new_rotation,
 jint read_type) {
    AE_JNI_VERSION_GUARD();
    ReaderRequest request;
    if (!reader_request(env, "nativeSetPixelReaderRotationByPixelInfo", width, height, rotation, pixel_format, id,
                        read_type, &request)) {
        return;
    }
    if (!with_reader_key(request, [new_rotation](ae::PixelInfo* key) {
            ae::FilterManager::get_instance()->set_pixel_reader_rotation_by_pixel_info(
                key, static_cast<ae::RotationMode>(new_rotation));
        })) {
        ae::log_without_render_context("nativeSetPixelReaderRotationByPixelInfo");
    }
}

AE_RENDERER_EXTRA_NATIVE(void, nativeLoadDefaultFilterLuaPath)(JNIEnv* env, jclass, jstring path) {
    AE_JNI_VERSION_GUARD();
    if (!path) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeLoadDefaultFilterLuaPath: the path is null, skipped\n");
        return;
    }
    const std::string file = ae::java_string_to_utf8(env, path);
    // The call waits for the script to finish, which is why capturing `file` by reference is fine.
    if (!ae::run_on_render_context_and_wait([&file] { ae::ar_application_do_lua_file(file); })) {
        ae::log_without_render_context("nativeLoadDefaultFilterLuaPath");
    }
}

AE_RENDERER_EXTRA_NATIVE(void, nativeUploadPixelToTextureFromPath)(JNIEnv* env, jclass, jlong texture, jstring path) {
    AE_JNI_VERSION_GUARD();
    if (!path) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeUploadPixelToTextureFromPath: the path is null, skipped\n");
        return;
    }
    // Only a texture the renderer handed to Java and that Java has not given back is written.
    ae::TextureObject* object = texture ? ae::HandleRegistry::find<ae::TextureObject>(texture) : nullptr;
    if (!object) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "Damn it! TextureObject is null!!\n");
        return;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The decoded pixels are tied to free_image_pixels, so every early return below frees them.
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        ae::decode_image_file(ae::java_string_to_utf8(env, path), &width, &height, &channels, 4),
        ae::free_image_pixels);
    if (!pixels) return;
    // The texture takes exactly its own size in RGBA bytes: another size would be read short or
    // cropped into garbage.
    const ae::TextureObject::Attributes& layout = object->attributes();
    // A 512x512 image uploads into a 512x512 RGBA, unsigned-byte texture. A 1024x512 image, or a
    // texture of any other format or type, is refused.
    if (width != object->_width || height != object->_height || layout.format != GL_RGBA || layout.type != GL_UNSIGNED_BYTE) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
               "nativeUploadPixelToTextureFromPath: the image is %dx%d, the texture %dx%d RGBA, not uploaded\n", width,
               height, object->_width, object->_height);
        return;
    }
    object->upload_pixels(pixels.get());
}

AE_RENDERER_EXTRA_NATIVE(void, nativeRunLuaScriptStr)(JNIEnv* env, jclass, jstring script) {
    AE_JNI_VERSION_GUARD();
    if (!script) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeRunLuaScriptStr: the script is null, skipped\n");
        return;
    }
    const std::string text = ae::java_string_to_utf8(env, script);
    // The result is discarded; the call is made so the helper exists before the posted script
    // runs.
    ae::EffectFilterRegisterHelper::get_instance();
    // The job is only posted, not awaited, so the script text is captured by value. The
    // AR_MSG_SCRIPT_TEXT_RUN message follows the script, on the same job, once it has run.
    const bool posted = ae::post_to_io_context([text] {
        ae::ar_application_run_lua_string(text);
        ae::MapData empty;
        ae::ar_application_send_message(ae::AR_MSG_SCRIPT_TEXT_RUN, &empty);
    });
    if (!posted) ae::log_without_render_context("nativeRunLuaScriptStr");
}

AE_RENDERER_EXTRA_NATIVE(void, nativeReleaseEffectFilterRegisterHelper)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    ae::EffectFilterRegisterHelper::destroy_instance();
}

// Without the version guard: capture data may arrive while the renderer is being set up again.
AE_RENDERER_EXTRA_NATIVE(void, nativeSetCaptureData)(JNIEnv*, jclass, jint texture_id) {
    {
        std::lock_guard<std::mutex> lock(_s_capture_tex_mutex);
        // While the capture list is full, the texture id is dropped without a log. The lock is
        // released before the engine is called.
        if (_s_capture_tex_obj.size() >= static_cast<size_t>(ae::kMaxCaptureTextures)) return;
    }
    ae::MapData data;
    data.put_int("texture_id", texture_id);
    ae::ar_application_set_capture_data(data);
}

AE_RENDERER_EXTRA_NATIVE(void, nativeClearCaptureData)(JNIEnv*, jclass) {
    std::lock_guard<std::mutex> lock(_s_capture_tex_mutex);
    ae::Context* render = ae::Context::peek_instance();
    ae::TexturePool* pool = render ? render->get_texture_pool() : nullptr;
    // Without a context the teardown has already returned the list.
    if (!pool) return;
    // Every listed texture goes back to the pool under the same lock cacheTexObj uses, so no
    // texture can be added halfway through the clear.
    for (ae::TextureObject* texture : _s_capture_tex_obj) pool->return_object(texture);
    _s_capture_tex_obj.clear();
}

AE_RENDERER_EXTRA_NATIVE(void, nativeContextPurge)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    if (!ae::engine_contexts_ready()) return ae::log_without_render_context("nativeContextPurge");
    ae::Context::peek_instance()->purge();
}

AE_RENDERER_EXTRA_NATIVE(void, nativeReleasePipeline)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    ae::FilterManager::get_instance();
    ae::FilterManager::release_instance();
}

AE_RENDERER_EXTRA_NATIVE(void, nativePauseRender)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    // Only a flag is set here; the render loop reads _s_paused_render.
    _s_paused_render = true;
}

AE_RENDERER_EXTRA_NATIVE(void, nativeResumeRender)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    _s_paused_render = false;
}

AE_RENDERER_EXTRA_NATIVE(void, nativeCopyBytebuffer)
(JNIEnv* env, jclass, jobject source, jbyteArray target, jint offset, jint length) {
    AE_JNI_VERSION_GUARD();
    if (!source || !target) return;
    // In 64 bits: offset + length of two large ints must not wrap below the capacity.
    const int64_t capacity = env->GetDirectBufferCapacity(source);
    // GetDirectBufferCapacity returns -1 for a buffer that is not direct, which is below any valid
    // offset plus length, so such a buffer is always refused. As an example of why 64 bits are
    // used, an offset of 2,000,000,000 plus a length of 500,000,000 would wrap in 32 bits but is
    // 2.5e9 here.
    if (offset < 0 || length < 0 || capacity < static_cast<int64_t>(offset) + length) {
        print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "In nativeCopyBytebuffer, index out of range!");
        return;
    }
    const void* address = env->GetDirectBufferAddress(source);
    if (!address) {
        print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "In nativeCopyBytebuffer, empty byte buffer!");
        return;
    }
    // The bytes are read from the start of the source buffer and written into the array starting
    // at `offset`.
    env->SetByteArrayRegion(target, offset, length, static_cast<const jbyte*>(address));
}
