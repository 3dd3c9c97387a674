/*
 * Checks that a bitmap's rows are tightly packed RGBA, then locks its pixels only when they are.
 */
#include "packed_bitmap.h"

#include <cstdint>

#include "engine/log/log.h"

namespace ae {

// Width 720 needs stride 2880; a padded stride fails. The 64-bit products cannot wrap, and the
// size cap keeps the byte count within an int.
bool is_packed_rgba(const AndroidBitmapInfo& info) {
    return info.format == ANDROID_BITMAP_FORMAT_RGBA_8888 && info.width > 0 && info.height > 0 &&
           static_cast<uint64_t>(info.stride) == static_cast<uint64_t>(info.width) * 4 &&
           static_cast<uint64_t>(info.stride) * info.height <= INT32_MAX;
}

void* lock_packed_rgba(JNIEnv* env, jobject bitmap, const char* native, AndroidBitmapInfo* info) {
    if (AndroidBitmap_getInfo(env, bitmap, info) != ANDROID_BITMAP_RESULT_SUCCESS) return nullptr;
    if (!is_packed_rgba(*info)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
               "%s: the bitmap is not packed RGBA_8888 (format %d, %ux%u, stride %u), skipped\n", native,
               info->format, info->width, info->height, info->stride);
        return nullptr;
    }
    void* pixels = nullptr;
    if (AndroidBitmap_lockPixels(env, bitmap, &pixels) != ANDROID_BITMAP_RESULT_SUCCESS) return nullptr;
    // A successful lock with no pixels is undone here, so callers unlock only on a non-null
    // result.
    if (!pixels) AndroidBitmap_unlockPixels(env, bitmap);
    return pixels;
}

}  // namespace ae
