// Reading one LZ4 frame of a 512 x 512 RGBA image sequence through the stream, beside a bare
// LZ4_decompress_safe of the same block already in memory: the difference is the file read and
// the reader's checks.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/assets/seq_stream.h"
#include "interleaved_ratio.h"

namespace {

constexpr int k_side = 512;
constexpr int k_row = k_side * 4;
constexpr int k_frame = k_row * k_side;

// A soft gradient with noise, roughly as compressible as a rendered effect frame.
std::vector<char> make_pixels() {
    std::vector<char> pixels(k_frame);
    uint32_t noise = 1;
    for (int i = 0; i < k_frame; ++i) {
        noise = noise * 1103515245u + 12345u;
        pixels[i] = static_cast<char>((i / k_row + (i % k_row) / 8) + ((noise >> 28) & 3));
    }
    return pixels;
}

std::string compress(const std::vector<char>& pixels) {
    std::string block(static_cast<size_t>(LZ4_compressBound(k_frame)), '\0');
    block.resize(static_cast<size_t>(LZ4_compress_default(pixels.data(), block.data(), k_frame, static_cast<int>(block.size()))));
    return block;
}

void put_u32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

std::string write_container(const std::string& block) {
    std::string file;
    put_u32(file, 800);
    put_u32(file, 1);
    put_u32(file, 1);
    put_u32(file, k_side | k_side << 16);
    put_u32(file, k_row);
    put_u32(file, 28);
    put_u32(file, static_cast<uint32_t>(block.size()));
    file += block;
    const std::string path = "/tmp/ae_seq_bench.seq";
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    return path;
}

// Also reports "ratio_to_bare", the bare decompression interleaved with it in the same run.
void BM_SeqStreamReadLz4Frame(benchmark::State& state) {
    const std::string block = compress(make_pixels());
    const std::string path = write_container(block);
    ae::io::SeqStream stream(path);
    std::vector<char> output(k_frame);
    ae::bench::time_interleaved_against_bare(
        state, [&] { benchmark::DoNotOptimize(stream.read_frame(0, output.data())); },
        [&] {
            benchmark::DoNotOptimize(
                LZ4_decompress_safe(block.data(), output.data(), static_cast<int>(block.size()), k_frame));
        });
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * k_frame);
}
BENCHMARK(BM_SeqStreamReadLz4Frame);

void BM_BareLz4Decompress(benchmark::State& state) {
    const std::string block = compress(make_pixels());
    std::vector<char> output(k_frame);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            LZ4_decompress_safe(block.data(), output.data(), static_cast<int>(block.size()), k_frame));
    }
    state.SetBytesProcessed(state.iterations() * k_frame);
}
BENCHMARK(BM_BareLz4Decompress);

}  // namespace
