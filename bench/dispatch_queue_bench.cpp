// dispatch_sync round trip against a bare mutex/condition-variable ping-pong between two threads.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/context/dispatch_queue.h"

// One round trip per iteration: the increment is handed to the queue's own thread by
// dispatch_sync, and the loop goes on once that call returns.
static void BM_DispatchSyncRoundTrip(benchmark::State& state) {
    dispatch_queue queue("bench.queue");
    int value = 0;
    for (auto _ : state) queue.dispatch_sync([&value] { ++value; });
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_DispatchSyncRoundTrip);

// The baseline uses one worker and one mutex/condition-variable pair. `request` carries each call
// to the worker and `reply` carries it back, so each iteration is one handoff each way.
static void BM_BarePingPong(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable condition;
    bool request = false;
    bool reply = false;
    bool quit = false;
    int value = 0;
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            // The predicate covers spurious wakeups, and also a notify sent before the worker
            // began waiting, because the flag stays set.
            condition.wait(lock, [&] { return request || quit; });
            if (quit) return;
            request = false;
            ++value;
            reply = true;
            condition.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(mutex);
        request = true;
        condition.notify_all();
        condition.wait(lock, [&] { return reply; });
        // `reply` is cleared under the lock, so the next iteration's wait cannot return on the
        // previous round's reply.
        reply = false;
    }
    {
        // `quit` is set under the mutex, so the worker cannot test its predicate between the store
        // and its wait and then miss the notify.
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    condition.notify_all();
    worker.join();
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_BarePingPong);
