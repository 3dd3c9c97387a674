/*
 * Draws a TargetView frame onto an EGL window surface and swaps it, optionally reading the frame
 * back into a pixel buffer. The window is held with acquire until _release_surface gives it and
 * its surface back. read_pixel only records a request, which update serves after the draw and
 * before the swap.
 */
#include "engine/filter_framework/target_surface.h"

#include <GLES2/gl2.h>

#include <cstdlib>

#include "engine/context/context.h"

namespace ae {

TargetSurface::TargetSurface(FillMode fill_mode, ANativeWindow* window) : TargetView(fill_mode) {
    set_surface_window(window);
}

TargetSurface::~TargetSurface() {
    _release_surface();
    std::free(_snapshot_pixels);
    _snapshot_pixels = nullptr;
}

void TargetSurface::_release_surface() {
    if (_egl_surface) Context::get_instance()->release_egl_surface(_egl_surface);
    _egl_surface = nullptr;
    if (_window) ANativeWindow_release(_window);
    _window = nullptr;
}

void TargetSurface::set_surface_window(ANativeWindow* window) {
    // The old window and surface go first, so a null window leaves the target with neither.
    _release_surface();
    if (!window) return;
    ANativeWindow_acquire(window);
    _window = window;
    _egl_surface = Context::get_instance()->create_egl_surface(window);
}

void TargetSurface::read_pixel(OnSnapShotFinishCallback* callback) {
    _snapshot_requested = true;
    _snapshot_callback = callback;
}

void TargetSurface::update(long long pts) {
    Context* context = Context::get_instance();
    context->use_egl_surface(_egl_surface);
    TargetView::update(pts);
    // The read comes before the swap because after eglSwapBuffers the back buffer's contents need
    // not be preserved.
    if (_snapshot_requested) take_picture(pts);
    context->swap_buffer();
}

void TargetSurface::take_picture(long long pts) {
    // The buffer is kept across snapshots and remade only when missing or when the size changed;
    // for example, 1280x720 needs 1280*720*4 = 3,686,400 bytes.
    if (!_snapshot_pixels || _snapshot_width != _width || _snapshot_height != _height) {
        std::free(_snapshot_pixels);
        _snapshot_pixels = nullptr;
        _snapshot_width = _width;
        _snapshot_height = _height;
        const size_t bytes = static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4;
        // A zero size leaves the buffer null, and the callback still runs, with null pixels and
        // that size.
        if (bytes > 0) _snapshot_pixels = static_cast<unsigned char*>(std::malloc(bytes));
    }
    if (_snapshot_pixels) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, _snapshot_width, _snapshot_height, GL_RGBA, GL_UNSIGNED_BYTE, _snapshot_pixels);
    }
    if (_snapshot_callback) {
        _snapshot_callback->on_snap_shot_finished(_snapshot_pixels, _snapshot_width, _snapshot_height, pts);
    }
    // A request serves one snapshot; a further one needs another read_pixel.
    _snapshot_requested = false;
}

}  // namespace ae
