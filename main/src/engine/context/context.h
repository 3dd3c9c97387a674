// One GL context: an EGL context current on exactly one worker thread, the pools of recycled GL
// objects that belong to it, the program bound in it and the surfaces it draws to. The render
// context is a process-wide singleton; the IO context (see ContextDispatcher) shares its objects.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "engine/gl_objects/object_pools.h"

class dispatch_queue;
struct ANativeWindow;

namespace ae {

class Kiln;
class GLProgram;

class Context {
public:
    // Starts the worker, named "ART.GLQueue-<address>"; no EGL state yet.
    Context();
    // Tears the EGL state down on the worker, drains the queue and joins the worker. Never call it
    // from a job of this context.
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The render context, made on first use (not set up); null when it cannot be allocated.
    static Context* get_instance();
    // The render context if it exists; never makes one.
    static Context* peek_instance();
    // Never call it from a job of the render context.
    static void release_instance();

    // Makes the EGL context (sharing with *shared_context when given), a 1 x 1 off-screen surface
    // and the pools, on the worker. Does nothing and returns true when already set up; false, logged,
    // when no EGL context could be made.
    bool setup(void** shared_context);
    // A new context set up on its own worker, sharing this one's objects; null when that fails.
    // The caller owns it.
    Context* share_context();
    // Tears the EGL state and pools down on the worker; the queue stays.
    void destroy();

    // Runs the job on the worker and waits; inline when already on the worker.
    void run_sync(std::function<void()> job);
    // Posts the job; it runs later on the worker, also when posted from the worker.
    void run_async(std::function<void()> job);
    bool is_current() const;

    // Makes the program current unless it already is the recorded one; null leaves none current.
    void set_active_shader_program(GLProgram* program);
    GLProgram* get_active_shader_program() const { return _active_program; }
    // Clears the record when it names `program` (a program going away).
    void forget_shader_program(GLProgram* program);

    // Empties the four pools on the worker without waiting.
    void purge();

    // A window surface for the window (owned by the caller), or null.
    void* create_egl_surface(ANativeWindow* window);
    // Draws to `surface` from now on, or to the off-screen surface when it is null.
    void use_egl_surface(void* surface);
    void release_egl_surface(void* surface);
    void swap_buffer();

    // Shared with the Java side and with other contexts.
    void* get_egl_context() const { return _egl_context; }
    Kiln* get_kiln() const { return _kiln; }
    void* get_current_surface() const { return _current_surface; }

    // Null until the context is set up.
    FramebufferPool* get_framebuffer_pool() const { return _framebuffer_pool; }
    TexturePool* get_texture_pool() const { return _texture_pool; }
    RenderbufferPool* get_renderbuffer_pool() const { return _renderbuffer_pool; }
    PixelPool* get_pixel_pool() const { return _pixel_pool; }

private:
    bool _setup_job(void* shared_context);
    void _destroy_job();

    FramebufferPool* _framebuffer_pool = nullptr;
    TexturePool* _texture_pool = nullptr;
    RenderbufferPool* _renderbuffer_pool = nullptr;
    PixelPool* _pixel_pool = nullptr;
    GLProgram* _active_program = nullptr;
    dispatch_queue* _queue = nullptr;
    Kiln* _kiln = nullptr;
    void* _offscreen_surface = nullptr;
    void* _current_surface = nullptr;
    void* _egl_context = nullptr;

    static std::atomic<Context*> _s_instance;
    static std::mutex _s_mutex;
};

}  // namespace ae
