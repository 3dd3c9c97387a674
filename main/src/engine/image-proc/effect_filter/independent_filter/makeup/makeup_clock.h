// The two clocks that pace makeup image sequences: processor time for the layers' own frames and
// the wall clock for the cheeks sequence. Both are read through here so that tests can step time
// by hand instead of sleeping.
#pragma once

namespace ae {

struct MakeupClock {
    // Ticks of the C library's processor-time clock.
    long (*processor_ticks)();
    // Milliseconds of the wall clock.
    long long (*wall_milliseconds)();
};

const MakeupClock& makeup_clock();
// Installs other clocks; a null member keeps the system clock for that reading.
void set_makeup_clock(const MakeupClock& clock);
void reset_makeup_clock();

}  // namespace ae
