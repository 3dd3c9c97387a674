#include "engine/base/utils/clock.h"

#include <sys/time.h>

#include <atomic>
#include <limits>

namespace ae {

namespace {

std::atomic<WallClockSource> g_source{nullptr};

constexpr uint64_t k_no_origin = std::numeric_limits<uint64_t>::max();
std::atomic<uint64_t> g_origin{k_no_origin};

uint64_t wall_clock_ms() {
    if (WallClockSource source = g_source.load(std::memory_order_acquire)) return source();
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

}  // namespace

uint32_t current_time_ms() {
    const uint64_t now = wall_clock_ms();
    uint64_t origin = g_origin.load(std::memory_order_acquire);
    // The first reader sets the origin; a reader that loses the race takes the winner's, which may
    // be a moment later than its own reading.
    if (origin == k_no_origin && g_origin.compare_exchange_strong(origin, now, std::memory_order_acq_rel)) {
        origin = now;
    }
    return now > origin ? static_cast<uint32_t>(now - origin) : 0;
}

void restart_clock() { g_origin.store(k_no_origin, std::memory_order_release); }

void set_wall_clock_source(WallClockSource source) { g_source.store(source, std::memory_order_release); }

}  // namespace ae
