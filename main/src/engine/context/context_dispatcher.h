// Holds the render context and the IO context that shares its objects, and sends jobs to either.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "engine/context/block.h"
#include "engine/context/context_type.h"

namespace ae {

class Context;

class ContextDispatcher {
public:
    // Made on first use: the render context is set up without sharing if nobody set it up before,
    // so the renderer sets it up with the Java side's context first.
    static ContextDispatcher* get_instance();
    // Ends the IO context (its worker joined); the render context stays. Never call it from a job
    // of either context.
    static void release_instance();
    // Returns once both workers have run every job posted before the call; makes nothing.
    static void flush_instance();

    // Type CONTEXT_IO runs on the IO context (nothing when there is none); any other on render.
    void run_sync(std::function<void()> job, ContextType type);
    // Posts the job, then calls `block` at once on the caller's thread: it tells that the job was
    // handed over, not that it ran. With CONTEXT_IO and no IO context neither happens.
    void run_async(std::function<void()> job, Block<void()> block, ContextType type, bool = false);
    void cancel_all_operation() {}

    Context* get_render_context() const { return _render_context; }
    Context* get_io_context() const { return _io_context; }

private:
    ContextDispatcher() = default;
    ~ContextDispatcher();

    Context* _render_context = nullptr;
    Context* _io_context = nullptr;

    static std::atomic<ContextDispatcher*> _instance;
    static std::mutex _mutex;
};

}  // namespace ae
