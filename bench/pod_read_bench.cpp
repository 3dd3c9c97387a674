// Reading a model of 65,536 vertices (interleaved positions and bone indices, 32-bit faces, four
// animated nodes) from memory, against the bare baseline: copying the same bytes into a fresh
// buffer, the least any reader of them must do. The ratio is what parsing, the checks of every
// index and the frame-zero pose cost on top.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/rendering/pod/memory_stream.h"
#include "engine/rendering/pod/pod_reader_lite.h"
#include "pod_file_fixture.h"

namespace {

constexpr uint32_t k_vertices = 65536;

void BM_PodReadAsset(benchmark::State& state) {
    const std::vector<uint8_t> bytes = ae::test::animated_pod_file(k_vertices);

    const auto read_start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pvr::assets::PODReaderLite reader(std::make_unique<pvr::MemoryStream>(bytes.data(), bytes.size()));
        const std::shared_ptr<pvr::assets::PODModel> model = reader.read_asset();
        if (!model) state.SkipWithError("the model did not read");
        benchmark::DoNotOptimize(model.get());
    }
    const double read_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - read_start).count();

    const auto bare_start = std::chrono::steady_clock::now();
    for (long long n = 0; n < static_cast<long long>(state.iterations()); ++n) {
        std::vector<uint8_t> copy(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    const double bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();

    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["reads_per_s"] = static_cast<double>(state.iterations()) / read_seconds;
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? read_seconds / bare_seconds : 0;
}
BENCHMARK(BM_PodReadAsset)->Unit(benchmark::kMillisecond);

}  // namespace
