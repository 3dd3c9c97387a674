// What the GL benchmarks share: the render context, made once, and the comparison of a measured
// run with a bare draw repeated as often right after it.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/context/context.h"

namespace ae::bench {

inline Context* render_context() {
    static Context* context = [] {
        Context* made = Context::get_instance();
        made->setup(nullptr);
        return made;
    }();
    return context;
}

// Runs `body(context)` on the render worker of a freshly set-up render context, then shuts it
// down, for benchmarks that each want a context of their own rather than the shared one above.
template <typename Body>
void on_render_worker(benchmark::State& state, Body body) {
    Context* context = Context::get_instance();
    if (!context->setup(nullptr)) {
        state.SkipWithError("no render context");
        return;
    }
    context->run_sync([&] { body(context); });
    context->purge();
    Context::release_instance();
}

inline double seconds_since(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Runs `bare_draw` once to warm up, then `count` times, and reports `measured_seconds` over that
// time as "ratio_to_bare". Render thread only.
template <typename Draw>
void report_ratio_to_bare(benchmark::State& state, double measured_seconds, long long count, Draw&& bare_draw) {
    bare_draw();
    const auto started = std::chrono::steady_clock::now();
    for (long long i = 0; i < count; ++i) bare_draw();
    const double bare_seconds = seconds_since(started);
    state.counters["ratio_to_bare"] = bare_seconds > 0 ? measured_seconds / bare_seconds : 0;
}

// Drops the pooled textures and framebuffers a benchmark left, so the next starts alike.
inline void purge_render_pools() {
    render_context()->get_texture_pool()->purge_cache();
    render_context()->get_framebuffer_pool()->purge_cache();
}

}  // namespace ae::bench
