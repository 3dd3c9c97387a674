/*
 * Implements the NDK bitmap calls over a Java Bitmap object by reading its fields through JNI.
 * read_bitmap gathers the size, stride, format and the direct ByteBuffer behind the pixels into a
 * BitmapFields, and each AndroidBitmap_* call checks that snapshot before answering. Nothing is
 * locked or pinned: lockPixels hands out the buffer's address, and unlockPixels only checks that
 * the object still reads as a bitmap.
 */
#include <android/bitmap.h>

namespace {

// One snapshot of the bitmap's fields. pixels stays null and capacity stays 0 when mBuffer is
// null.
struct BitmapFields {
    int width = 0;
    int height = 0;
    int row_bytes = 0;
    int32_t format = ANDROID_BITMAP_FORMAT_NONE;
    void* pixels = nullptr;
    jlong capacity = 0;
};

// The format code the stand-in's Config carries.
int32_t config_format(JNIEnv* env, jobject bitmap, jfieldID field) {
    jobject config = env->GetObjectField(bitmap, field);
    if (!config) return ANDROID_BITMAP_FORMAT_NONE;
    jclass cls = env->GetObjectClass(config);
    // A null mConfig, or a Config class with no int ndkFormat field, gives
    // ANDROID_BITMAP_FORMAT_NONE and does not fail the whole read.
    jfieldID code = env->GetFieldID(cls, "ndkFormat", "I");
    env->DeleteLocalRef(cls);
    int32_t format = ANDROID_BITMAP_FORMAT_NONE;
    if (code) {
        format = env->GetIntField(config, code);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(config);
    return format;
}

// Reads the stand-in's fields; false (with any Java exception cleared) when the object is not one.
bool read_bitmap(JNIEnv* env, jobject bitmap, BitmapFields* out) {
    if (!env || !bitmap) return false;
    jclass cls = env->GetObjectClass(bitmap);
    jfieldID width = env->GetFieldID(cls, "mWidth", "I");
    // Each lookup runs only when the one before it succeeded, so at most one NoSuchFieldError is
    // pending. The single ExceptionClear below clears it before any further JNI call.
    jfieldID height = width ? env->GetFieldID(cls, "mHeight", "I") : nullptr;
    jfieldID row_bytes = height ? env->GetFieldID(cls, "mRowBytes", "I") : nullptr;
    jfieldID config = row_bytes ? env->GetFieldID(cls, "mConfig", "Landroid/graphics/Bitmap$Config;") : nullptr;
    jfieldID buffer = config ? env->GetFieldID(cls, "mBuffer", "Ljava/nio/ByteBuffer;") : nullptr;
    env->DeleteLocalRef(cls);
    if (!buffer) {
        env->ExceptionClear();
        return false;
    }
    out->width = env->GetIntField(bitmap, width);
    out->height = env->GetIntField(bitmap, height);
    out->row_bytes = env->GetIntField(bitmap, row_bytes);
    out->format = config_format(env, bitmap, config);
    jobject pixels = env->GetObjectField(bitmap, buffer);
    if (pixels) {
        out->pixels = env->GetDirectBufferAddress(pixels);
        out->capacity = env->GetDirectBufferCapacity(pixels);
        env->DeleteLocalRef(pixels);
    }
    // A bitmap with no pixel buffer still reads as valid here. Only lockPixels requires pixels.
    return out->width > 0 && out->height > 0 && out->row_bytes > 0;
}

}  // namespace

extern "C" int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
    BitmapFields fields;
    if (!info || !read_bitmap(env, bitmap, &fields)) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    info->width = static_cast<uint32_t>(fields.width);
    info->height = static_cast<uint32_t>(fields.height);
    info->stride = static_cast<uint32_t>(fields.row_bytes);
    info->format = fields.format;
    info->flags = 0;
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

extern "C" int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels) {
    BitmapFields fields;
    if (!read_bitmap(env, bitmap, &fields) || !fields.pixels) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    // A buffer smaller than the size it claims would let callers write past its end.
    if (fields.capacity < static_cast<jlong>(fields.row_bytes) * fields.height) {
        return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    }
    if (pixels) *pixels = fields.pixels;
    return ANDROID_BITMAP_RESULT_SUCCESS;
}

extern "C" int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
    BitmapFields fields;
    return read_bitmap(env, bitmap, &fields) ? ANDROID_BITMAP_RESULT_SUCCESS : ANDROID_BITMAP_RESULT_BAD_PARAMETER;
}
