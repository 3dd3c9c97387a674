// The showcase case's whole frame at 720x1280 (the beauty chain, the engine stage drawing the hat on
// the head pose, the sparkles and the falling box, the face messages reaching the script) against
// the sum of its parts, each played alone through the same harness: the beauty chain (the beauty
// case), the engine stage with the hat, the particles, the physics world with the ground and the
// box, and the face data handler's step on an empty scene. Each part is its own entry; the whole's
// entry reports "ratio_to_parts", its frame's time over the sum of the parts' frame times, the
// parts measured in the same run: after each round of the whole comes a round of each part, so the
// load of a shared machine falls on all alike. Only one case can be loaded at a time, so they
// alternate by rounds rather than by frames. Times are per frame, drawing and glFinish only.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "case_player.h"
#include "showcase_parts.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
// A frame after the first face messages have placed the hat.
constexpr int kHatFrame = 5;
// Far fewer than the hat covers at this size, far more than stray pixels.
constexpr int kHatPixels = 200;

using ae::bench::CasePlayer;
using ae::bench::ShowcasePart;

const std::vector<ShowcasePart>& parts() {
    static const ae::bench::ShowcaseParts made(AE_SHOWCASE_CASE_DIR, AE_BEAUTY_CASE_DIR);
    return made.parts();
}

// One for the process (see CasePlayer), made by the first benchmark and released by main; each
// benchmark unloads what it played.
std::unique_ptr<CasePlayer> g_player;

CasePlayer& player() {
    if (!g_player) g_player = std::make_unique<CasePlayer>(kWidth, kHeight);
    return *g_player;
}

// Whether the player can run: the application started and the parts were written.
bool ready(benchmark::State& state, const CasePlayer& player) {
    if (!player.started()) {
        state.SkipWithError("the main application did not start");
        return false;
    }
    if (parts().empty()) {
        state.SkipWithError("the showcase's parts could not be written");
        return false;
    }
    return true;
}

// Whether `path` really draws the hat: a frame's output shows its green.
bool shows_hat(benchmark::State& state, CasePlayer& player, const std::string& path) {
    const int green = player.green_pixels_at(path, kHatFrame);
    if (green >= kHatPixels) return true;
    state.SkipWithError(green < 0 ? "the case did not load" : "the hat does not show in the frame");
    return false;
}

void play_whole(benchmark::State& state, CasePlayer& player) {
    if (!ready(state, player) || !shows_hat(state, player, AE_SHOWCASE_CASE_DIR)) return;
    std::vector<double> part_seconds(parts().size(), 0);
    std::vector<int64_t> part_frames(parts().size(), 0);
    auto play_parts = [&] {
        for (size_t i = 0; i < parts().size(); ++i) {
            if (!player.play_round(parts()[i].path, part_seconds[i], part_frames[i])) return false;
        }
        return true;
    };
    double whole_seconds = 0;
    int64_t whole_frames = 0;
    for (auto _ : state) {
        if (whole_frames > 0 && player.round_over(AE_SHOWCASE_CASE_DIR) && !play_parts()) {
            state.SkipWithError("a part did not load");
            return;
        }
        const double seconds = player.timed_frame(AE_SHOWCASE_CASE_DIR);
        if (seconds < 0) {
            state.SkipWithError("the showcase did not load");
            return;
        }
        state.SetIterationTime(seconds);
        whole_seconds += seconds;
        ++whole_frames;
    }
    // The last round of the whole may have been cut short; the parts play theirs in full.
    if (part_frames.front() == 0 && !play_parts()) {
        state.SkipWithError("a part did not load");
        return;
    }
    double parts_frame_seconds = 0;
    for (size_t i = 0; i < parts().size(); ++i) {
        const double frame_seconds = part_seconds[i] / static_cast<double>(part_frames[i]);
        state.counters[parts()[i].name + "_ms"] = 1e3 * frame_seconds;
        parts_frame_seconds += frame_seconds;
    }
    state.counters["parts_ms"] = 1e3 * parts_frame_seconds;
    state.counters["ratio_to_parts"] = whole_seconds / static_cast<double>(whole_frames) / parts_frame_seconds;
}

void BM_ShowcaseWhole(benchmark::State& state) {
    play_whole(state, player());
    player().unload();
}
BENCHMARK(BM_ShowcaseWhole)->Unit(benchmark::kMillisecond)->UseManualTime();

// One part alone; the hat's part must show the hat as the whole does.
void play_part(benchmark::State& state, CasePlayer& player) {
    if (!ready(state, player)) return;
    const ShowcasePart& part = parts()[static_cast<size_t>(state.range(0))];
    state.SetLabel(part.name);
    if (part.name == "hat" && !shows_hat(state, player, part.path)) return;
    for (auto _ : state) {
        const double seconds = player.timed_frame(part.path);
        if (seconds < 0) {
            state.SkipWithError("the part did not load");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ShowcasePart(benchmark::State& state) {
    play_part(state, player());
    player().unload();
}
// beauty, hat, particles, physics, face_data: as ShowcaseParts writes them.
BENCHMARK(BM_ShowcasePart)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

// Google Benchmark's own main, with the player released before the process's static objects go.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_player.reset();
    return 0;
}
