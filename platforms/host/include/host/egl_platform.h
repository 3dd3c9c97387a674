// The few EGL behaviours that differ between a device and this headless host, each behind one call.
// On a device they are the plain EGL calls; here there is no window system, so the default display is
// Mesa's surfaceless one, which stays initialised while any context may still use it, and a window
// surface is a pbuffer of the window's size whose swaps are handed to the window as presented frames.
#pragma once

#include <EGL/egl.h>

#include <android/native_window.h>

namespace ae::host {

// Every surface here is a pbuffer, and the surfaceless display's configs offer nothing else.
constexpr EGLint k_egl_config_surface_type = EGL_PBUFFER_BIT;

// The surfaceless display, found without any EGL_PLATFORM setting in the environment.
EGLDisplay egl_default_display();

// The display stays initialised for the life of the process: terminating it never ends it for the
// other contexts on it. A device counts initialisations, so each context may initialise and terminate
// the shared display; Mesa ends a display for every context on it at the first eglTerminate, and
// tearing llvmpipe's screen down after it has drawn loses allocations of its own. Keeping the one
// surfaceless display avoids both; eglInitialize of an initialised display is harmless.
EGLBoolean egl_initialize(EGLDisplay display);
EGLBoolean egl_terminate(EGLDisplay display);

// A pbuffer as large as the window, remembered as that window's surface (the window is retained).
EGLSurface egl_create_window_surface(EGLDisplay display, EGLConfig config, ANativeWindow* window);
// Destroys the surface and forgets (and releases) its window.
EGLBoolean egl_destroy_surface(EGLDisplay display, EGLSurface surface);
// Swaps; for a window surface current on this thread, its pixels are first presented to the window.
EGLBoolean egl_swap_buffers(EGLDisplay display, EGLSurface surface);

}  // namespace ae::host
