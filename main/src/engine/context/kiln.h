// One EGL display connection, one frame-buffer configuration and one OpenGL ES context, with the
// surfaces drawn through it. Not locked: the owning context makes and uses it on its own worker.
#pragma once

#include "engine/gl_objects/ref.h"

struct ANativeWindow;

namespace ae {

class Kiln : public Ref {
public:
    // Flag bits of the constructor, init and get_config.
    enum : int {
        FLAG_RECORDABLE = 1,  // surfaces can feed a video encoder
        FLAG_TRY_GLES3 = 2,   // try an OpenGL ES 3 context before ES 2 (init only)
    };

    Kiln();
    Kiln(void* shared_context, int flags);
    ~Kiln() override;

    Kiln(const Kiln&) = delete;
    Kiln& operator=(const Kiln&) = delete;

    // False when a display is already held, when the display cannot be initialised, or when no
    // context could be made (the display is then given back, so nothing is held).
    bool init(void* shared_context, int flags);
    // Drops the context and the display; the object can be initialised again.
    void destroy();

    // An RGBA8888 configuration for ES `version` (3 or more asks for ES 3), or null.
    void* get_config(int flags, int version) const;
    // Also handed to the Java side and to other contexts for sharing.
    void* get_egl_context() const { return _context; }
    int get_gl_version() const { return _gl_version; }

    void* create_window_surface(ANativeWindow* window);
    void* create_offscreen_surface(int width, int height);
    void release_surface(void* surface);

    void make_current(void* surface);
    void make_current(void* draw, void* read);
    void make_nothing_current();
    bool swap_buffers(void* surface);
    // False where the platform has no presentation-time extension.
    bool set_presentation_time(void* surface, long nsecs);
    // True when this context is current on the calling thread and draws to `surface`.
    bool is_current(void* surface) const;
    int query_surface(void* surface, int attribute) const;
    const char* query_string(int name) const;

private:
    // Makes a context of the given ES version on `config`; success is judged by eglGetError.
    bool _create_context(void* config, void* shared_context, int version);

    void* _display = nullptr;
    void* _config = nullptr;
    void* _context = nullptr;
    int _gl_version = -1;
    void* _presentation_time = nullptr;
};

}  // namespace ae
