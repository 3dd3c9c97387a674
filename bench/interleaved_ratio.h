// The ratio of a CPU path to its bare twin measured in one benchmark: the engine's call and the
// bare one alternate in chunks, so the load of a shared machine falls on both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace ae::bench {

// Runs `engine` for `state`'s iterations and `bare` as often, a chunk of each in turn, and reports
// the engine's time over the bare's as "ratio_to_bare". The benchmark's own time is the engine's.
template <typename Engine, typename Bare>
void time_interleaved_against_bare(benchmark::State& state, Engine&& engine, Bare&& bare) {
    constexpr int k_chunk = 512;
    using Clock = std::chrono::steady_clock;
    double engine_seconds = 0;
    double bare_seconds = 0;
    int pending = 0;
    auto run_bare = [&] {
        const auto started = Clock::now();
        for (int i = 0; i < pending; ++i) bare();
        bare_seconds += std::chrono::duration<double>(Clock::now() - started).count();
        pending = 0;
    };
    auto started = Clock::now();
    for (auto _ : state) {
        engine();
        if (++pending < k_chunk) continue;
        engine_seconds += std::chrono::duration<double>(Clock::now() - started).count();
        state.PauseTiming();
        run_bare();
        state.ResumeTiming();
        started = Clock::now();
    }
    // The loop is over, and with it the benchmark's own timing.
    engine_seconds += std::chrono::duration<double>(Clock::now() - started).count();
    run_bare();
    state.counters["ratio_to_bare"] = bare_seconds > 0 ? engine_seconds / bare_seconds : 0;
}

}  // namespace ae::bench
