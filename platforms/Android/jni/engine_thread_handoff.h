// How the natives hand engine work to the GL threads. The engine's work needs the render context
// that the renderer's context natives set up (and the IO context made beside it); until then, and
// after their teardown, nothing is handed over and the caller is told so instead of the work
// running on a thread without GL or setting up a context behind the renderer's back.
#pragma once

#include <functional>

namespace ae {

// True while the render context is set up.
bool engine_contexts_ready();
// The line a native that needs the contexts logs when it finds them missing and does nothing.
void log_without_render_context(const char* native);
// Each returns false, running nothing, when the contexts are not ready. The waiting ones run the
// job at once when the caller already is that context's thread.
bool run_on_render_context_and_wait(const std::function<void()>& job);
bool run_on_io_context_and_wait(const std::function<void()>& job);
bool post_to_io_context(std::function<void()> job);

}  // namespace ae
