// The engine's millisecond clock: milliseconds since its own first reading, wrapping at 2^32.
#pragma once

#include <cstdint>

namespace ae {

uint32_t current_time_ms();

// A replacement source of wall-clock milliseconds (64-bit), for tests that step time by hand;
// null restores the system clock. The origin is still taken at the first reading.
using WallClockSource = uint64_t (*)();
void set_wall_clock_source(WallClockSource source);

// Forgets the origin, so that the next reading counts from 0 again: a host that restarts the
// engine inside one process (a test program running many cases) gets a fresh clock.
void restart_clock();

}  // namespace ae
