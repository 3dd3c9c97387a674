// Natives of LMVFilter: the application adjusts pipeline filters by the names they were created
// with, applies filter configuration files, puts a watermark on an output view and switches off a
// case's colour table. They run on the caller's thread; the filter manager orders every write
// against the render thread itself.
#include <jni.h>

#include <string>
#include <vector>

#include "packed_bitmap.h"
#include "egl_backend/ar_renderer_state.h"
#include "egl_backend/java_string.h"
#include "egl_backend/jni_version_guard.h"
#include "engine/context/context.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/target_view.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"
#include "engine_thread_handoff.h"

#define AE_FILTER_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_renderer_LMVFilter_##name

namespace {

// The id of a live filter of that name, empty without one. Only filters created for reuse carry
// a name that finds them; a null name or key reaches nothing (logged for `native`).
std::string filter_id_for(JNIEnv* env, const char* native, jstring filter_name, jstring key, std::string* key_text) {
    if (!filter_name || !key) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "%s: the filter name or key is null, skipped\n", native);
        return std::string();
    }
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    std::string id = manager->get_filter_id_by_name(ae::java_string_to_utf8(env, filter_name), true);
    if (id.empty() || !manager->get_filter_by_id(id)) return std::string();
    *key_text = ae::java_string_to_utf8(env, key);
    return id;
}

jstring apply_configuration(JNIEnv* env, jstring path, std::string (ae::FilterManager::*apply)(const std::string&)) {
    AE_JNI_VERSION_GUARD(ae::utf8_to_java_string(env, ""));
    if (!path) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "when adjust filter with case path, the param is null\n");
        return ae::utf8_to_java_string(env, "");
    }
    return ae::utf8_to_java_string(env, (ae::FilterManager::get_instance()->*apply)(ae::java_string_to_utf8(env, path)));
}

}  // namespace

AE_FILTER_NATIVE(void, nativeAdjustFilterWithFloatParam)(JNIEnv* env, jclass, jstring name, jstring key, jfloat value) {
    AE_JNI_VERSION_GUARD();
    std::string key_text;
    const std::string id = filter_id_for(env, "nativeAdjustFilterWithFloatParam", name, key, &key_text);
    if (!id.empty()) ae::FilterManager::get_instance()->update_property_float(id, key_text, value);
}

AE_FILTER_NATIVE(void, nativeAdjustFilterWithIntParam)(JNIEnv* env, jclass, jstring name, jstring key, jint value) {
    AE_JNI_VERSION_GUARD();
    std::string key_text;
    const std::string id = filter_id_for(env, "nativeAdjustFilterWithIntParam", name, key, &key_text);
    if (!id.empty()) ae::FilterManager::get_instance()->update_property_int(id, key_text, value);
}

AE_FILTER_NATIVE(void, nativeAdjustFilterWithFloatArrayParam)
(JNIEnv* env, jclass, jstring name, jstring key, jfloatArray values) {
    AE_JNI_VERSION_GUARD();
    std::string key_text;
    const std::string id = filter_id_for(env, "nativeAdjustFilterWithFloatArrayParam", name, key, &key_text);
    if (id.empty()) return;
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    if (!values) {
        manager->update_property_float_array(id, key_text, nullptr, 0);
        return;
    }
    // The update waits on the render thread, so the elements are copied rather than held under
    // critical access, which must not block.
    const jsize count = env->GetArrayLength(values);
    std::vector<float> copy(static_cast<size_t>(count));
    if (count > 0) env->GetFloatArrayRegion(values, 0, count, copy.data());
    manager->update_property_float_array(id, key_text, copy.data(), count);
}

AE_FILTER_NATIVE(void, nativeAdjustFilterWithStringParam)
(JNIEnv* env, jclass, jstring name, jstring key, jstring value) {
    AE_JNI_VERSION_GUARD();
    std::string key_text;
    const std::string id = filter_id_for(env, "nativeAdjustFilterWithStringParam", name, key, &key_text);
    if (id.empty()) return;
    if (!value) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeAdjustFilterWithStringParam: the value is null, skipped\n");
        return;
    }
    ae::FilterManager::get_instance()->update_property_string(id, key_text, ae::java_string_to_utf8(env, value));
}

AE_FILTER_NATIVE(void, nativeAdjustFilterWithAssetTextureParam)
(JNIEnv* env, jclass, jstring name, jstring key, jobject bitmap) {
    AE_JNI_VERSION_GUARD();
    std::string key_text;
    const std::string id = filter_id_for(env, "nativeAdjustFilterWithAssetTextureParam", name, key, &key_text);
    if (id.empty() || !bitmap) return;
    AndroidBitmapInfo info{};
    void* pixels = ae::lock_packed_rgba(env, bitmap, "nativeAdjustFilterWithAssetTextureParam", &info);
    if (!pixels) return;
    ae::FilterManager::get_instance()->update_property_byte_array(
        id, key_text, static_cast<const unsigned char*>(pixels), static_cast<int>(info.stride * info.height));
    AndroidBitmap_unlockPixels(env, bitmap);
}

AE_FILTER_NATIVE(jstring, nativeAdjustFilterWithJsonPathParam)(JNIEnv* env, jclass, jstring path) {
    return apply_configuration(env, path, &ae::FilterManager::update_property_by_json_path);
}

AE_FILTER_NATIVE(jstring, nativeAdjustFilterWithCasePathParam)(JNIEnv* env, jclass, jstring path) {
    return apply_configuration(env, path, &ae::FilterManager::update_property_by_case_path);
}

namespace {

// A texture of the render pool holding the pixels, made on the IO context so that every context
// shares it, and its GL name; null (nothing kept) when there is no IO context to make it.
ae::TextureObject* upload_watermark(const void* pixels, const AndroidBitmapInfo& info, unsigned* name) {
    ae::TextureObject::Attributes attributes = ae::TextureObject::_s_default_texture_attributes;
    ae::TextureObject* texture = ae::Context::get_instance()->get_texture_pool()->fetch_object(
        static_cast<int>(info.width), static_cast<int>(info.height), &attributes);
    if (!texture) return nullptr;
    texture->upload_pixels(static_cast<unsigned char*>(const_cast<void*>(pixels)));
    *name = 0;
    ae::run_on_io_context_and_wait([&] { *name = texture->get_texture(); });
    if (*name != 0) return texture;
    texture->release(true);
    return nullptr;
}

}  // namespace

AE_FILTER_NATIVE(void, nativeSetWatermark)(JNIEnv* env, jclass, jstring target_id, jobject bitmap, jfloatArray rect) {
    AE_JNI_VERSION_GUARD();
    if (!target_id) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeSetWatermark: the target id is null, skipped\n");
        return;
    }
    // The watermark texture comes from the render context's pool and is made on the IO context.
    if (!ae::engine_contexts_ready()) return ae::log_without_render_context("nativeSetWatermark");
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    const std::string id = ae::java_string_to_utf8(env, target_id);
    if (!bitmap || !rect) {
        manager->set_watermark_tex(false, id, nullptr);
        if (_watermark_texture_object) {
            _watermark_texture_object->release(true);
            _watermark_texture_object = nullptr;
        }
        return;
    }
    // A shorter rectangle would leave the view drawing the watermark at an invented place.
    if (env->GetArrayLength(rect) < 4) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeSetWatermark: the rectangle has fewer than 4 values, skipped\n");
        return;
    }
    AndroidBitmapInfo info{};
    void* pixels = ae::lock_packed_rgba(env, bitmap, "nativeSetWatermark", &info);
    if (!pixels) return;
    unsigned name = 0;
    ae::TextureObject* texture = upload_watermark(pixels, info, &name);
    AndroidBitmap_unlockPixels(env, bitmap);
    if (!texture) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeSetWatermark: no texture could be made, skipped\n");
        return;
    }
    ae::WatermarkTexInfo watermark;
    watermark.texture_id = static_cast<int>(name);
    env->GetFloatArrayRegion(rect, 0, 4, watermark.rect);
    manager->set_watermark_tex(true, id, &watermark);
    // The view drew the previous texture until now: only now may it go back to the pool.
    if (_watermark_texture_object) _watermark_texture_object->release(true);
    _watermark_texture_object = texture;
}

AE_FILTER_NATIVE(void, nativeDisableCaseLutTexture)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    const std::string id = manager->get_filter_id_by_name("globalLutFilter", true);
    if (!id.empty()) manager->update_property_int(id, "has_case_pixel", 0);
}
