// Dispatch of one message to 10 handlers through the hub, beside calling the same 10 functions
// directly: the difference is what the hub's matching, locking and handler copies cost.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "interleaved_ratio.h"

namespace {

constexpr int k_handlers = 10;

using Handlers = std::vector<std::function<void(int, int, const ae::MapData&)>>;

Handlers bare_handlers(int& sink) {
    Handlers handlers;
    for (int i = 0; i < k_handlers; ++i) {
        handlers.emplace_back([&sink](int, int msg_id, const ae::MapData&) { sink += msg_id; });
    }
    return handlers;
}

void call_all(const Handlers& handlers, const ae::MapData& data, int& sink) {
    for (const auto& handler : handlers) handler(1902, 1, data);
    benchmark::DoNotOptimize(sink);
}

// Also reports "ratio_to_bare", the bare calls interleaved with it in the same run.
void BM_DispatchTo10Handlers(benchmark::State& state) {
    ae::ArBridge::destroy_instance();
    ae::ArBridge* bridge = ae::ArBridge::get_instance();
    int sink = 0;
    for (int i = 0; i < k_handlers; ++i) {
        bridge->register_msg_handler(1902, [&sink](int, int msg_id, const ae::MapData&) { sink += msg_id; });
    }
    // Handlers of other types sit in the list too, as in a running case.
    for (int i = 0; i < k_handlers; ++i) bridge->register_msg_handler(4001, [](int, int, const ae::MapData&) {});
    ae::MapData data;
    data.put_string("event_name", "bench");
    int bare_sink = 0;
    const Handlers handlers = bare_handlers(bare_sink);
    ae::bench::time_interleaved_against_bare(
        state,
        [&] {
            bridge->dispatch_message(1902, 1, data, -1);
            benchmark::DoNotOptimize(sink);
        },
        [&] { call_all(handlers, data, bare_sink); });
    ae::ArBridge::destroy_instance();
}
BENCHMARK(BM_DispatchTo10Handlers);

void BM_Bare10FunctionCalls(benchmark::State& state) {
    int sink = 0;
    const Handlers handlers = bare_handlers(sink);
    ae::MapData data;
    data.put_string("event_name", "bench");
    for (auto _ : state) call_all(handlers, data, sink);
}
BENCHMARK(BM_Bare10FunctionCalls);

}  // namespace
