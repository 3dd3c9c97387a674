/*
 * Keeps the process-wide pair of clock functions that the makeup layers read. Both start as the
 * system clocks; either reading can be swapped, and reset restores both.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_clock.h"

#include <sys/time.h>

#include <ctime>

namespace ae {
namespace {

long system_processor_ticks() { return static_cast<long>(std::clock()); }

long long system_wall_milliseconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Seconds and microseconds become milliseconds: 12 s and 345678 µs give 12345.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

constexpr MakeupClock kSystemClock{system_processor_ticks, system_wall_milliseconds};
MakeupClock _s_clock = kSystemClock;

}  // namespace

const MakeupClock& makeup_clock() { return _s_clock; }

void set_makeup_clock(const MakeupClock& clock) {
    // A null member falls back to the system reading rather than staying null.
    _s_clock.processor_ticks = clock.processor_ticks ? clock.processor_ticks : kSystemClock.processor_ticks;
    _s_clock.wall_milliseconds = clock.wall_milliseconds ? clock.wall_milliseconds : kSystemClock.wall_milliseconds;
}

void reset_makeup_clock() { _s_clock = kSystemClock; }

}  // namespace ae
