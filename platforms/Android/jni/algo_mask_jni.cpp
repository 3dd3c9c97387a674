// LMVDataInteraction.nativeUpdateAlgoDataToNode: the algorithm's one-byte-per-pixel mask image
// (the object's "mMaskBuffer") becomes a luminance texture whose GL name the renderer reads.
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>

#include "egl_backend/jni_version_guard.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/context/context.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"
#include "engine/rendering/render/cached_texture_ids.h"
#include "engine_thread_handoff.h"
#include "java_class_cache.h"

namespace {

// Used and replaced on the render thread only.
ae::TextureObject* g_mask_texture = nullptr;

// The texture for a mask of this size: the last one while the size stays, else a new pooled one.
ae::TextureObject* mask_texture(int width, int height) {
    if (g_mask_texture && g_mask_texture->_width == width && g_mask_texture->_height == height) return g_mask_texture;
    if (g_mask_texture) g_mask_texture->release(true);
    g_mask_texture = nullptr;
    ae::TexturePool* pool = ae::Context::get_instance()->get_texture_pool();
    if (!pool) return nullptr;
    ae::TextureObject::Attributes attributes;
    attributes.min_filter = GL_LINEAR;
    attributes.mag_filter = GL_LINEAR;
    attributes.wrap_s = GL_CLAMP_TO_EDGE;
    attributes.wrap_t = GL_CLAMP_TO_EDGE;
    attributes.internal_format = GL_LUMINANCE;
    attributes.format = GL_LUMINANCE;
    attributes.type = GL_UNSIGNED_BYTE;
    attributes.target = GL_TEXTURE_2D;
    g_mask_texture = pool->fetch_object(width, height, &attributes);
    return g_mask_texture;
}

// The buffer's bytes when it is direct and holds a whole width x height mask; null, logged, else.
unsigned char* mask_bytes(JNIEnv* env, jobject buffer, int width, int height) {
    if (!buffer) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeUpdateAlgoDataToNode: no mask buffer, skipped\n");
        return nullptr;
    }
    auto* bytes = static_cast<unsigned char*>(env->GetDirectBufferAddress(buffer));
    if (!bytes) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeUpdateAlgoDataToNode: mask buffer not direct, skipped\n");
        return nullptr;
    }
    const int64_t needed = static_cast<int64_t>(width) * height;
    const int64_t capacity = static_cast<int64_t>(env->GetDirectBufferCapacity(buffer));
    if (capacity < needed) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
               "nativeUpdateAlgoDataToNode: mask buffer of %lld bytes below %dx%d, skipped\n",
               static_cast<long long>(capacity), width, height);
        return nullptr;
    }
    return bytes;
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_core_engine_LMVDataInteraction_nativeUpdateAlgoDataToNode(
    JNIEnv* env, jobject self, jint width, jint height) {
    AE_JNI_VERSION_GUARD();
    if (width <= 0 || height <= 0) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeUpdateAlgoDataToNode: mask size %dx%d, skipped\n", width,
               height);
        return;
    }
    jfieldID field = env->GetFieldID(ae::g_interaction.interaction_class, "mMaskBuffer", "Ljava/nio/ByteBuffer;");
    if (!field) {
        ae::clear_exception(env);
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeUpdateAlgoDataToNode: no mMaskBuffer field, skipped\n");
        return;
    }
    jobject buffer = env->GetObjectField(self, field);
    unsigned char* bytes = mask_bytes(env, buffer, width, height);
    if (bytes && !ae::ar_application_has_no_application()) {
        // GL work belongs on the render thread; from there the job runs at once.
        const bool ran = ae::run_on_render_context_and_wait([&] {
            ae::TextureObject* texture = mask_texture(width, height);
            if (!texture) return;
            texture->upload_pixels(bytes);
            ae::set_segmentation_mask_texture_id(static_cast<int>(texture->get_texture()));
        });
        if (!ran) {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                   "nativeUpdateAlgoDataToNode before the render context was set up, skipped\n");
        }
    }
    if (buffer) env->DeleteLocalRef(buffer);
}
