/*
 * Wraps one EGL display, config and context. init opens the default display, picks an 8-bit RGBA
 * config and creates an ES 3 context when asked and possible, else ES 2, optionally sharing
 * objects with another context. The chosen config is reused for every window and pbuffer surface.
 * Surface and current-context calls pass straight to EGL or egl_platform with the stored display
 * and context, and destroy unbinds and tears all of it down.
 */
#include "engine/context/kiln.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <vector>

#include "engine/context/egl_platform.h"
#include "engine/log/log.h"

namespace ae {

namespace {

using PresentationTimeFn = EGLBoolean (*)(EGLDisplay, EGLSurface, EGLnsecsANDROID);

// Renderable type of an ES 3 request also names ES 2, so such a config serves both versions.
constexpr EGLint k_renderable_es2 = EGL_OPENGL_ES2_BIT;
constexpr EGLint k_renderable_es3 = EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT_KHR;

}  // namespace

Kiln::Kiln() : Kiln(nullptr, 0) {}

Kiln::Kiln(void* shared_context, int flags) { init(shared_context, flags); }

Kiln::~Kiln() { destroy(); }

bool Kiln::init(void* shared_context, int flags) {
    // Returns false when already initialised, leaving the existing display and context in place.
    if (_display) return false;
    EGLDisplay display = egl_platform::default_display();
    if (display == EGL_NO_DISPLAY) return false;
    if (!egl_platform::initialize(display)) return false;
    _display = display;

    if (flags & FLAG_TRY_GLES3) {
        // get_config returns null when no config matches, and then no ES 3 context is attempted.
        if (void* config = get_config(flags, 3)) _create_context(config, shared_context, 3);
    }
    // Reached when ES 3 was not asked for or its context could not be made.
    if (!_context) _create_context(get_config(flags, 2), shared_context, 2);

    // Looked up once; it is null when the driver lacks the extension, and set_presentation_time
    // then returns false.
    _presentation_time = reinterpret_cast<void*>(eglGetProcAddress("eglPresentationTimeANDROID"));

    if (!_context) {
        // Holding a display without a context would look like a working wrapper to its owner.
        egl_platform::terminate(_display);
        _display = nullptr;
        _config = nullptr;
        return false;
    }
    EGLint client_version = 0;
    eglQueryContext(_display, _context, EGL_CONTEXT_CLIENT_VERSION, &client_version);
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "EGLContext created, client version %d", client_version);
    return true;
}

bool Kiln::_create_context(void* config, void* shared_context, int version) {
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, version, EGL_NONE};
    EGLContext context = eglCreateContext(_display, config, shared_context ? shared_context : EGL_NO_CONTEXT, attributes);
    // Success is judged by the EGL error state; only then are the config, context and version
    // stored together.
    if (eglGetError() != EGL_SUCCESS) return false;
    _config = config;
    _context = context;
    _gl_version = version;
    return true;
}

void Kiln::destroy() {
    if (_display) {
        // Unbinding before destroying lets the context be freed now rather than when it stops
        // being current.
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(_display, _context);
        eglReleaseThread();
        egl_platform::terminate(_display);
    }
    _display = nullptr;
    _config = nullptr;
    _context = nullptr;
    // -1 marks that there is no context.
    _gl_version = -1;
}

void* Kiln::get_config(int flags, int version) const {
    std::vector<EGLint> attributes = {EGL_RED_SIZE,   8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                      EGL_ALPHA_SIZE, 8, EGL_RENDERABLE_TYPE,
                                      version >= 3 ? k_renderable_es3 : k_renderable_es2};
    if (flags & FLAG_RECORDABLE) {
        attributes.push_back(EGL_RECORDABLE_ANDROID);
        attributes.push_back(1);
    }
    attributes.push_back(EGL_SURFACE_TYPE);
    attributes.push_back(egl_platform::k_config_surface_type);
    attributes.push_back(EGL_NONE);
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only one config is asked for, so EGL's first match in its own sort order is taken; no match
    // gives null.
    if (!eglChooseConfig(_display, attributes.data(), &config, 1, &count) || count < 1) return nullptr;
    return config;
}

void* Kiln::create_window_surface(ANativeWindow* window) {
    if (!window) return nullptr;
    return egl_platform::create_window_surface(_display, _config, window);
}

void* Kiln::create_offscreen_surface(int width, int height) {
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // The pbuffer uses the context's own config, so it can be made current with that context.
    return eglCreatePbufferSurface(_display, _config, attributes);
}

void Kiln::release_surface(void* surface) { egl_platform::destroy_surface(_display, surface); }

void Kiln::make_current(void* surface) { eglMakeCurrent(_display, surface, surface, _context); }

void Kiln::make_current(void* draw, void* read) { eglMakeCurrent(_display, draw, read, _context); }

void Kiln::make_nothing_current() { eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

bool Kiln::swap_buffers(void* surface) { return egl_platform::swap_buffers(_display, surface) == EGL_TRUE; }

bool Kiln::set_presentation_time(void* surface, long nsecs) {
    if (!_presentation_time) return false;
    return reinterpret_cast<PresentationTimeFn>(_presentation_time)(_display, surface, nsecs) == EGL_TRUE;
}

bool Kiln::is_current(void* surface) const {
    // Only meaningful on the calling thread, since EGL keeps the current context and surface per
    // thread.
    return _context && eglGetCurrentContext() == _context && eglGetCurrentSurface(EGL_DRAW) == surface;
}

int Kiln::query_surface(void* surface, int attribute) const {
    EGLint value = 0;
    // A failed query reads as 0, the same as a real value of 0.
    if (!eglQuerySurface(_display, surface, attribute, &value)) return 0;
    return value;
}

const char* Kiln::query_string(int name) const { return eglQueryString(_display, name); }

}  // namespace ae
