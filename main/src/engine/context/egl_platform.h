// The EGL calls whose behaviour the host build supplies itself (display choice, counted display
// initialisation, window surfaces); everywhere else they are the plain EGL calls.
#pragma once

#include <EGL/egl.h>

#include <android/native_window.h>

#if defined(__ANDROID__)

namespace ae::egl_platform {
// EGL's own default: window surfaces; pbuffers come with the same configs there.
constexpr EGLint k_config_surface_type = EGL_WINDOW_BIT;
inline EGLDisplay default_display() { return eglGetDisplay(EGL_DEFAULT_DISPLAY); }
inline EGLBoolean initialize(EGLDisplay display) { return eglInitialize(display, nullptr, nullptr); }
inline EGLBoolean terminate(EGLDisplay display) { return eglTerminate(display); }
inline EGLSurface create_window_surface(EGLDisplay display, EGLConfig config, ANativeWindow* window) {
    const EGLint attributes[] = {EGL_NONE};
    return eglCreateWindowSurface(display, config, window, attributes);
}
inline EGLBoolean destroy_surface(EGLDisplay display, EGLSurface surface) { return eglDestroySurface(display, surface); }
inline EGLBoolean swap_buffers(EGLDisplay display, EGLSurface surface) { return eglSwapBuffers(display, surface); }
}  // namespace ae::egl_platform

#else

#include "host/egl_platform.h"

namespace ae::egl_platform {
// The surfaceless display's configs carry the pbuffer bit alone.
constexpr EGLint k_config_surface_type = host::k_egl_config_surface_type;
inline EGLDisplay default_display() { return host::egl_default_display(); }
inline EGLBoolean initialize(EGLDisplay display) { return host::egl_initialize(display); }
inline EGLBoolean terminate(EGLDisplay display) { return host::egl_terminate(display); }
inline EGLSurface create_window_surface(EGLDisplay display, EGLConfig config, ANativeWindow* window) {
    return host::egl_create_window_surface(display, config, window);
}
inline EGLBoolean destroy_surface(EGLDisplay display, EGLSurface surface) { return host::egl_destroy_surface(display, surface); }
inline EGLBoolean swap_buffers(EGLDisplay display, EGLSurface surface) { return host::egl_swap_buffers(display, surface); }
}  // namespace ae::egl_platform

#endif
