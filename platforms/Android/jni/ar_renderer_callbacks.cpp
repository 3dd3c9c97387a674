/*
 * Fills pixel-reader keys and answers the engine's read-back and snapshot callbacks on the render
 * thread. A read-back is handed to Java as a direct ByteBuffer over the engine's own pixels; when
 * those pixels are four bytes each and the read type is 1, they are also copied into a pooled
 * texture listed in _s_capture_tex_obj under _s_capture_tex_mutex, and that texture's GL name goes
 * to Java with the frame. A snapshot is flipped row by row into the held Java bitmap under
 * _snap_bitmap_mutex. Both callbacks need _s_render_env, _s_cloned_thiz and the cached Java method
 * IDs to be set before the engine calls them.
 */
#include "ar_renderer_callbacks.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "egl_backend/ar_renderer_natives.h"
#include "egl_backend/ar_renderer_state.h"
#include "egl_backend/java_string.h"
#include "engine/context/context.h"
#include "engine/filter_framework/source_type.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"
#include "packed_bitmap.h"
#include "pixel_dump.h"

extern "C" void set_pixel_attribute(ae::PixelInfo::Attributes* attributes, int rotation, int pixel_format,
                                    const std::string& pre_filter_id) {
    if (!attributes) return;
    attributes->rotation_mode = rotation;
    attributes->pixel_format = pixel_format;
    // An empty id and "camera" both count as reading straight from the pipeline input, so the key
    // takes the input texture type; any other id reads a filter's output, which is a 2D texture.
    const bool camera = pre_filter_id.empty() || pre_filter_id == "camera";
    attributes->texture_type = camera ? _s_input_texture_type : INTERNAL_TEX_TYPE_2D;
}

namespace ae {

int cacheTexObj(int read_type, int width, int height, std::string, unsigned char* pixels) {
    // Only read type 1 asks for a capture texture; every other type makes Java receive -1.
    if (read_type != 1) return -1;
    std::lock_guard<std::mutex> lock(_s_capture_tex_mutex);
    // The limit is checked under the same lock that guards the push. With 9 textures listed, every
    // further read-back gets -1 until nativeClearCaptureData empties the list.
    if (_s_capture_tex_obj.size() >= static_cast<size_t>(kMaxCaptureTextures)) return -1;
    Context* render = Context::peek_instance();
    TexturePool* pool = render ? render->get_texture_pool() : nullptr;
    if (!pool) return -1;
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    TextureObject* texture = pool->fetch_object(width, height, &attributes);
    if (!texture) return -1;
    // This reads width x height x 4 bytes, which is why the caller checks the buffer length before
    // calling.
    texture->upload_pixels(pixels);
    _s_capture_tex_obj.push_back(texture);
    // Under the lock: a clear on another thread must not return the texture while it is made.
    return static_cast<int>(texture->get_texture());
}

bool PixelReadFinished::on_pixel_read_finished(PixelInfo* info) {
    // A JNIEnv is valid only on its own thread, so this callback works only when the engine calls
    // it on the render thread.
    JNIEnv* env = _s_render_env;
    if (!env || !_s_cloned_thiz) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "Unable to attach to current thread.\n");
        return false;
    }
    if (!_s_pixel_read_callback) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
               "Unable to find method pixelReadCallback:(Ljava/nio/ByteBuffer;JIIIIILjava/lang/String;)Z\n");
        return false;
    }
    unsigned char* pixels = info->get_frame_pixel();
    const int length = info->get_frame_pixel_len();
    if (!pixels || length == 0) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when pixel read callback, the pixel already destroy\n");
        return false;
    }
    jobject buffer = env->NewDirectByteBuffer(pixels, length);
    if (!buffer) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when pixel read callback, the pixel_buffer alloc failed\n");
        clear_java_exception(env);
        return false;
    }
    // Any exception left pending by earlier JNI calls is cleared, because JNI does not allow
    // calling a Java method while one is pending.
    clear_java_exception(env);
    count_and_dump_pixels(pixels, length);
    // The capture texture uploads width x height four-byte pixels: only formats 0 and 1 hold them,
    // the three-channel and YUV layouts pack fewer bytes.
    const int format = info->get_pixel_format();
    const bool rgba = (format == 0 || format == 1) &&
                      static_cast<int64_t>(length) >= static_cast<int64_t>(info->_width) * info->_height * 4;
    const int capture = rgba ? cacheTexObj(info->get_tag(), info->_width, info->_height, info->get_name(), pixels) : -1;
    jstring name = utf8_to_java_string(env, info->get_name());
    const jboolean consumed = env->CallBooleanMethod(
        _s_cloned_thiz, _s_pixel_read_callback, buffer, static_cast<jlong>(info->get_frame_time_stamp()), info->_width,
        info->_height, info->get_rotation_mode(), info->get_pixel_format(), length, name, info->get_tag(), capture);
    // An exception thrown by the Java callback is cleared so that the render thread can go on
    // making JNI calls.
    clear_java_exception(env);
    // The render thread stays in native code, so local references made on every frame would pile
    // up unless they are deleted here.
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(buffer);
    return consumed == JNI_TRUE;
}

namespace {

// Copies the bottom-up snapshot rows into the bitmap top row first; false (logged) when the
// bitmap does not take a frame of that size byte for byte.
bool copy_into_bitmap(JNIEnv* env, jobject bitmap, const unsigned char* pixels, int width, int height) {
    AndroidBitmapInfo info{};
    if (AndroidBitmap_getInfo(env, bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS) return false;
    if (!pixels || static_cast<int>(info.width) != width || static_cast<int>(info.height) != height) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when snap shot finished, the bitmap is %ux%u, the frame %dx%d\n",
               info.width, info.height, width, height);
        return false;
    }
    void* target = lock_packed_rgba(env, bitmap, "when snap shot finished", &info);
    if (!target) return false;
    // Each row holds four bytes per pixel; a width of 720 gives 2880 bytes.
    const size_t row = static_cast<size_t>(width) * 4;
    auto* rows = static_cast<unsigned char*>(target);
    for (int r = 0; r < height; ++r) {
        // The rows are flipped. With a height of 1280, bitmap row 0 takes snapshot row 1279 and
        // bitmap row 1279 takes snapshot row 0.
        std::memcpy(rows + row * r, pixels + row * (height - 1 - r), row);
    }
    AndroidBitmap_unlockPixels(env, bitmap);
    return true;
}

}  // namespace

void SnapShotFinished::on_snap_shot_finished(unsigned char* pixels, int width, int height, long long pts) {
    // The lock is held through the Java call, so nativeSetSnapShotPic cannot delete the global
    // reference while it is being filled or reported.
    std::lock_guard<std::mutex> lock(_snap_bitmap_mutex);
    if (!_snap_shot_bitmap) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when snap shot finished,the _snap_shot_bitmap is null\n");
        return;
    }
    JNIEnv* env = _s_render_env;
    if (!env || !_s_cloned_thiz) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "Unable to attach to current thread.\n");
        return;
    }
    const bool filled = copy_into_bitmap(env, _snap_shot_bitmap, pixels, width, height);
    if (!_s_snap_shot_callback) return;
    // When the copy fails, Java is given null instead of a bitmap holding stale or partial pixels.
    env->CallVoidMethod(_s_cloned_thiz, _s_snap_shot_callback, filled ? _snap_shot_bitmap : nullptr,
                        static_cast<jlong>(pts));
    clear_java_exception(env);
}

}  // namespace ae
