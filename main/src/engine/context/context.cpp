/*
 * Wraps one EGL context and its worker thread: every EGL and GL call goes through run_sync or
 * run_async onto the worker, where the context is current. setup builds the Kiln, a 1 x 1
 * off-screen surface and the four pools in one worker job. destroy and the destructor take them
 * down again on the worker. The render context is a lazily made singleton, and share_context makes
 * further contexts whose EGL context shares objects with this one. The active program and the
 * current surface are recorded on the caller's side, so a repeated request posts no job.
 */
#include "engine/context/context.h"

#include <GLES2/gl2.h>

#include <new>

#include "engine/context/dispatch_queue.h"
#include "engine/context/kiln.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/log/log.h"
#include "engine/log/str_format.h"

namespace ae {

std::atomic<Context*> Context::_s_instance{nullptr};
std::mutex Context::_s_mutex;

Context::Context() : _queue(new dispatch_queue(str_format("ART.GLQueue-%p", static_cast<void*>(this)))) {}

Context::~Context() {
    // Teardown runs on the worker, where the context is current, before the queue goes away.
    if (_kiln) run_sync([this] { _destroy_job(); });
    // Jobs posted before destruction still run before the worker is joined.
    _queue->dispatch_flush();
    delete _queue;
    _queue = nullptr;
}

Context* Context::get_instance() {
    // Once the instance is published this path takes no lock; the second load under the lock keeps
    // two threads from both making one.
    Context* instance = _s_instance.load(std::memory_order_acquire);
    if (instance) return instance;
    std::lock_guard<std::mutex> lock(_s_mutex);
    instance = _s_instance.load(std::memory_order_relaxed);
    if (!instance) {
        // With nothrow a failed allocation stores and returns null, and the next call tries again.
        instance = new (std::nothrow) Context();
        _s_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

Context* Context::peek_instance() { return _s_instance.load(std::memory_order_acquire); }

void Context::release_instance() {
    std::lock_guard<std::mutex> lock(_s_mutex);
    delete _s_instance.load(std::memory_order_relaxed);
    _s_instance.store(nullptr, std::memory_order_release);
}

bool Context::setup(void** shared_context) {
    if (_kiln) return true;
    void* shared = shared_context ? *shared_context : nullptr;
    bool made = false;
    run_sync([this, shared, &made] { made = _setup_job(shared); });
    if (!made) AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "failed to set up the EGL context of %p\n", static_cast<void*>(this));
    return made;
}

bool Context::_setup_job(void* shared_context) {
    auto* kiln = new Kiln(shared_context, 0);
    if (!kiln->get_egl_context()) {
        kiln->release();
        return false;
    }
    // _kiln is set only once a context exists, so after a failure setup can be retried and destroy
    // does nothing.
    _kiln = kiln;
    // The pbuffer gives the context a surface to be current on while no window surface is in use.
    _offscreen_surface = _kiln->create_offscreen_surface(1, 1);
    _kiln->make_current(_offscreen_surface);
    _egl_context = _kiln->get_egl_context();
    _framebuffer_pool = new FramebufferPool();
    _renderbuffer_pool = new RenderbufferPool();
    _texture_pool = new TexturePool();
    _pixel_pool = new PixelPool();
    return true;
}

void Context::_destroy_job() {
    // Pools go first: freeing them deletes GL objects, which needs the context still current.
    delete _framebuffer_pool;
    _framebuffer_pool = nullptr;
    delete _pixel_pool;
    _pixel_pool = nullptr;
    delete _texture_pool;
    _texture_pool = nullptr;
    delete _renderbuffer_pool;
    _renderbuffer_pool = nullptr;
    if (_offscreen_surface) {
        _kiln->make_nothing_current();
        _kiln->release_surface(_offscreen_surface);
        _offscreen_surface = nullptr;
    }
    _kiln->release();
    _kiln = nullptr;
    _egl_context = nullptr;
    // A context set up again starts with no program current.
    _active_program = nullptr;
}

Context* Context::share_context() {
    auto* context = new (std::nothrow) Context();
    if (!context) return nullptr;
    void* shared = _egl_context;
    // setup reads `shared` before it returns, so pointing at the local is enough.
    if (!context->setup(&shared)) {
        delete context;
        return nullptr;
    }
    return context;
}

void Context::destroy() {
    if (_kiln) run_sync([this] { _destroy_job(); });
}

void Context::run_sync(std::function<void()> job) {
    // Once the queue is gone, jobs are dropped.
    if (!_queue) return;
    // A job on its own worker must not queue: it would wait for itself.
    if (_queue->is_current()) {
        job();
        return;
    }
    _queue->dispatch_sync(std::move(job));
}

void Context::run_async(std::function<void()> job) {
    if (!_queue) return;
    _queue->dispatch_async(std::move(job));
}

bool Context::is_current() const { return _queue && _queue->is_current(); }

void Context::set_active_shader_program(GLProgram* program) {
    // The check runs on the caller's thread before any job is posted, so setting the same program
    // twice costs no round trip to the worker.
    if (program == _active_program) return;
    _active_program = program;
    // Null asks for no program at all, as after a program went away.
    run_sync([program] {
        if (program) {
            program->use();
        } else {
            glUseProgram(0);
        }
    });
}

void Context::forget_shader_program(GLProgram* program) {
    // No GL call is made here; the next set_active_shader_program with any program, even at the
    // same address, binds it again.
    if (_active_program == program) _active_program = nullptr;
}

void Context::purge() {
    run_async([this] {
        // The null checks matter because the job may run before setup made the pools or after
        // destroy cleared them.
        if (_framebuffer_pool) _framebuffer_pool->purge_cache();
        if (_texture_pool) _texture_pool->purge_cache();
        if (_renderbuffer_pool) _renderbuffer_pool->purge_cache();
        if (_pixel_pool) _pixel_pool->purge_cache();
    });
}

void* Context::create_egl_surface(ANativeWindow* window) {
    if (!window) return nullptr;
    void* surface = nullptr;
    run_sync([this, window, &surface] {
        if (_kiln) surface = _kiln->create_window_surface(window);
    });
    return surface;
}

void Context::use_egl_surface(void* surface) {
    if (surface == _current_surface) return;
    _current_surface = surface;
    run_sync([this, surface] {
        // Null falls back to the off-screen surface, so the context stays current with some
        // surface.
        if (_kiln) _kiln->make_current(surface ? surface : _offscreen_surface);
    });
}

void Context::release_egl_surface(void* surface) {
    if (!surface) return;
    run_sync([this, surface] {
        if (_kiln) {
            // The off-screen surface is made current first, so the surface is no longer bound when
            // it is destroyed; afterwards no window surface is current, hence the cleared record.
            _kiln->make_current(_offscreen_surface);
            _kiln->release_surface(surface);
        }
        _current_surface = nullptr;
    });
}

void Context::swap_buffer() {
    run_sync([this] {
        // Off-screen drawing has no current surface, so nothing is swapped then.
        if (_kiln && _current_surface) _kiln->swap_buffers(_current_surface);
    });
}

}  // namespace ae
