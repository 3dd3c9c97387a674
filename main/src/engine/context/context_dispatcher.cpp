/*
 * Lazily builds one dispatcher that holds the render singleton and an IO context made from it by
 * share_context, then sends each job to one worker or the other by ContextType. The dispatcher
 * owns only the IO context; the render context is freed by Context's own release.
 */
#include "engine/context/context_dispatcher.h"

#include <new>

#include "engine/context/context.h"

namespace ae {

std::atomic<ContextDispatcher*> ContextDispatcher::_instance{nullptr};
std::mutex ContextDispatcher::_mutex;

ContextDispatcher* ContextDispatcher::get_instance() {
    ContextDispatcher* instance = _instance.load(std::memory_order_acquire);
    if (instance) return instance;
    std::lock_guard<std::mutex> lock(_mutex);
    instance = _instance.load(std::memory_order_relaxed);
    if (instance) return instance;
    instance = new (std::nothrow) ContextDispatcher();
    if (!instance) return nullptr;
    instance->_render_context = Context::get_instance();
    if (instance->_render_context) {
        // This does nothing if the render context was set up earlier; otherwise it is set up
        // without sharing, before the IO context is made to share with it.
        instance->_render_context->setup(nullptr);
        instance->_io_context = instance->_render_context->share_context();
    }
    // The instance is published even when the IO context could not be made; IO jobs are then
    // dropped.
    _instance.store(instance, std::memory_order_release);
    return instance;
}

void ContextDispatcher::release_instance() {
    std::lock_guard<std::mutex> lock(_mutex);
    delete _instance.load(std::memory_order_relaxed);
    _instance.store(nullptr, std::memory_order_release);
}

ContextDispatcher::~ContextDispatcher() {
    // The render context belongs to its own singleton and outlives the dispatcher.
    _render_context = nullptr;
    if (_io_context) {
        // destroy runs the EGL teardown on the IO worker; delete then finds no kiln and only
        // drains and joins that worker.
        _io_context->destroy();
        delete _io_context;
        _io_context = nullptr;
    }
}

void ContextDispatcher::flush_instance() {
    ContextDispatcher* instance = _instance.load(std::memory_order_acquire);
    if (!instance) return;
    // An empty synchronous job returns only after every older job on that first-in, first-out
    // worker has run.
    if (instance->_render_context) instance->_render_context->run_sync([] {});
    if (instance->_io_context) instance->_io_context->run_sync([] {});
}

void ContextDispatcher::run_sync(std::function<void()> job, ContextType type) {
    if (type == CONTEXT_IO) {
        if (_io_context) _io_context->run_sync(std::move(job));
        return;
    }
    if (_render_context) _render_context->run_sync(std::move(job));
}

void ContextDispatcher::run_async(std::function<void()> job, Block<void()> block, ContextType type, bool) {
    if (type == CONTEXT_IO) {
        if (!_io_context) return;
        _io_context->run_async(std::move(job));
    } else if (_render_context) {
        _render_context->run_async(std::move(job));
    }
    // Called right after posting, usually before the job has run.
    block();
}

}  // namespace ae
