// What the renderer natives share among themselves (not exported): the JNI name prefix and the
// unit's own handles. Every native but the context set-up starts with AE_JNI_VERSION_GUARD.
#pragma once

#include <jni.h>

#include <android/native_window.h>

#include "egl_backend/jni_version_guard.h"

#define AE_RENDERER_NATIVE(name) JNIEXPORT JNICALL Java_com_vantrel_ar_lumivo_core_renderer_LMVRenderer_##name

namespace ae {

class SourceTexture;

// Describes and clears a Java exception left by a callback, so the next JNI call is legal.
void clear_java_exception(JNIEnv* env);

namespace renderer {

extern jmethodID frame_render_started_callback;
extern jmethodID frame_render_finished_callback;
// The filter manager's input source as last created (a texture source), or null.
extern SourceTexture* input_source;
extern float texture_matrix[16];
// The window last taken from a Java Surface; one reference held.
extern ANativeWindow* native_window;
extern void* egl_surface;

// Releases `native_window` and takes the Surface's window instead (null for a null Surface).
void replace_native_window(JNIEnv* env, jobject surface);

}  // namespace renderer
}  // namespace ae
