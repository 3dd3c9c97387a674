// run_sync onto the render context from another thread, and inline on its own worker, against
// dispatch_sync on a bare worker queue.
#include <benchmark/benchmark.h>

#include "engine/context/context.h"
#include "engine/context/dispatch_queue.h"

namespace {

// The render context set up, or null after marking the benchmark as failed.
ae::Context* render_context(benchmark::State& state) {
    ae::Context* context = ae::Context::get_instance();
    if (context->setup(nullptr)) return context;
    state.SkipWithError("no render context");
    return nullptr;
}

void BM_RenderContextRunSync(benchmark::State& state) {
    ae::Context* context = render_context(state);
    if (!context) return;
    int value = 0;
    for (auto _ : state) context->run_sync([&value] { ++value; });
    benchmark::DoNotOptimize(value);
    ae::Context::release_instance();
}
BENCHMARK(BM_RenderContextRunSync);

void BM_RenderContextRunSyncInline(benchmark::State& state) {
    ae::Context* context = render_context(state);
    if (!context) return;
    int value = 0;
    context->run_sync([&] {
        for (auto _ : state) context->run_sync([&value] { ++value; });
    });
    benchmark::DoNotOptimize(value);
    ae::Context::release_instance();
}
BENCHMARK(BM_RenderContextRunSyncInline);

void BM_BareQueueDispatchSync(benchmark::State& state) {
    dispatch_queue queue("bench.bare");
    int value = 0;
    for (auto _ : state) queue.dispatch_sync([&value] { ++value; });
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_BareQueueDispatchSync);

}  // namespace
