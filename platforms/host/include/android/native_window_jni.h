// Host stand-in: the native window behind a Java android.view.Surface.
#pragma once

#include <jni.h>

#include <android/native_window.h>

#ifdef __cplusplus
extern "C" {
#endif

// Reads the int fields "mId", "mWidth" and "mHeight" of the host's android.view.Surface stand-in.
// The same id always gives the same window, acquired once more for the caller; null for a null
// surface or one whose fields cannot be read (the Java exception is cleared).
ANativeWindow* ANativeWindow_fromSurface(JNIEnv* env, jobject surface);

#ifdef __cplusplus
}
#endif
