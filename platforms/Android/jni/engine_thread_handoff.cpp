#include "engine_thread_handoff.h"

#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// The dispatcher would set the render context up on its own when made first, so it is only asked
// for once the renderer has set that context up.
ContextDispatcher* ready_dispatcher() {
    if (!engine_contexts_ready()) return nullptr;
    ContextDispatcher* dispatcher = ContextDispatcher::get_instance();
    return dispatcher && dispatcher->get_io_context() ? dispatcher : nullptr;
}

}  // namespace

bool engine_contexts_ready() {
    Context* render = Context::peek_instance();
    return render && render->get_egl_context();
}

void log_without_render_context(const char* native) {
    AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "%s before the render context was set up, skipped\n", native);
}

bool run_on_render_context_and_wait(const std::function<void()>& job) {
    if (!engine_contexts_ready()) return false;
    bool ran = false;
    Context::peek_instance()->run_sync([&] {
        job();
        ran = true;
    });
    return ran;
}

bool run_on_io_context_and_wait(const std::function<void()>& job) {
    ContextDispatcher* dispatcher = ready_dispatcher();
    if (!dispatcher) return false;
    bool ran = false;
    dispatcher->run_sync(
        [&] {
            job();
            ran = true;
        },
        CONTEXT_IO);
    return ran;
}

bool post_to_io_context(std::function<void()> job) {
    ContextDispatcher* dispatcher = ready_dispatcher();
    if (!dispatcher) return false;
    dispatcher->run_async(std::move(job), [] {}, CONTEXT_IO);
    return true;
}

}  // namespace ae
