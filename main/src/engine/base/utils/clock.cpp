#include "engine/base/utils/clock.h"

#include <sys/time.h>

#include <atomic>
#include <mutex>

namespace ae {

namespace {

std::atomic<WallClockSource> g_source{nullptr};

uint64_t wall_clock_ms() {
    if (WallClockSource source = g_source.load(std::memory_order_acquire)) return source();
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

}  // namespace

uint32_t current_time_ms() {
    static std::once_flag once;
    static uint64_t origin = 0;
    std::call_once(once, [] { origin = wall_clock_ms(); });
    return static_cast<uint32_t>(wall_clock_ms() - origin);
}

void set_wall_clock_source(WallClockSource source) { g_source.store(source, std::memory_order_release); }

}  // namespace ae
