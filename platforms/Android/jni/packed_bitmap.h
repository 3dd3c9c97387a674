// Java bitmaps whose pixels the engine copies byte for byte: only tightly packed RGBA rows can be
// read that way. Any other layout would be read as the wrong colours or past the bitmap's end.
#pragma once

#include <android/bitmap.h>
#include <jni.h>

namespace ae {

bool is_packed_rgba(const AndroidBitmapInfo& info);

// The locked pixels of a bitmap of tightly packed RGBA rows, with its information; null (logged
// for another layout, naming `native`) when there are none. The caller unlocks what it was given.
void* lock_packed_rgba(JNIEnv* env, jobject bitmap, const char* native, AndroidBitmapInfo* info);

}  // namespace ae
