/*
 * Provides EGL on a surfaceless Mesa display, where each window surface is a pbuffer sized from
 * its ANativeWindow. egl_create_window_surface records the window of each pbuffer in a map and
 * takes a reference on it. egl_swap_buffers reads the finished frame back and passes it to the
 * window through present_window_frame. egl_destroy_surface drops the map entry and the reference.
 * One mutex guards the map.
 */
#include "host/egl_platform.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <map>
#include <mutex>
#include <vector>

#include "host/native_window.h"

namespace {

std::mutex g_mutex;

std::map<EGLSurface, ANativeWindow*>& window_surfaces() {
    static std::map<EGLSurface, ANativeWindow*> surfaces;
    return surfaces;
}

ANativeWindow* window_of(EGLSurface surface) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = window_surfaces().find(surface);
    return it == window_surfaces().end() ? nullptr : it->second;
}

// What the window shows after a swap is the surface's default framebuffer, whatever the caller has
// bound for its own drawing.
void present(EGLDisplay display, EGLSurface surface, ANativeWindow* window) {
    EGLint width = 0;
    EGLint height = 0;
    eglQuerySurface(display, surface, EGL_WIDTH, &width);
    eglQuerySurface(display, surface, EGL_HEIGHT, &height);
    if (width <= 0 || height <= 0) return;
    // The caller's framebuffer binding and pack alignment are saved and restored, so the readback
    // leaves its GL state as it found it.
    GLint bound = 0;
    GLint alignment = 4;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // glReadPixels returns rows bottom first, so row 0 of pixels is the bottom of the surface.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    ae::host::present_window_frame(window, pixels.data(), width, height);
}

}  // namespace

namespace ae::host {

EGLDisplay egl_default_display() {
    static const auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) return EGL_NO_DISPLAY;
    return get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

EGLBoolean egl_initialize(EGLDisplay display) { return eglInitialize(display, nullptr, nullptr); }

// Returns EGL_TRUE for any display except EGL_NO_DISPLAY. eglTerminate is not called.
EGLBoolean egl_terminate(EGLDisplay display) { return display == EGL_NO_DISPLAY ? EGL_FALSE : EGL_TRUE; }

EGLSurface egl_create_window_surface(EGLDisplay display, EGLConfig config, ANativeWindow* window) {
    const EGLint attributes[] = {EGL_WIDTH, ANativeWindow_getWidth(window), EGL_HEIGHT,
                                 ANativeWindow_getHeight(window), EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, attributes);
    if (surface == EGL_NO_SURFACE) return surface;
    ANativeWindow_acquire(window);
    std::lock_guard<std::mutex> lock(g_mutex);
    window_surfaces()[surface] = window;
    return surface;
}

EGLBoolean egl_destroy_surface(EGLDisplay display, EGLSurface surface) {
    ANativeWindow* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = window_surfaces().find(surface);
        if (it != window_surfaces().end()) {
            window = it->second;
            window_surfaces().erase(it);
        }
    }
    // When the surface was never mapped, window stays null and ANativeWindow_release returns at
    // once.
    ANativeWindow_release(window);
    return eglDestroySurface(display, surface);
}

EGLBoolean egl_swap_buffers(EGLDisplay display, EGLSurface surface) {
    ANativeWindow* window = window_of(surface);
    // The readback runs only when this surface is the current draw surface, because glReadPixels
    // reads from the current context's draw surface.
    if (window && eglGetCurrentSurface(EGL_DRAW) == surface) present(display, surface, window);
    return eglSwapBuffers(display, surface);
}

}  // namespace ae::host
