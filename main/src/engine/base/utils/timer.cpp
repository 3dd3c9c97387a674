/*
 * Tracks one timer's running time from the millisecond clock, shifting the start time forward over
 * pauses so that elapsed time leaves them out.
 */
#include "engine/base/utils/timer.h"

#include <atomic>

#include "engine/base/utils/clock.h"

namespace ae {

Timer::Timer(int delay_ms, Callback callback)
    : _delay(static_cast<float>(delay_ms)), _callback(callback), _id(next_id()) {}

// Atomic because download requests draw ids from the IO thread while timers draw them on the
// render thread.
int Timer::next_id() {
    static std::atomic<int> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

void Timer::start() {
    if (_started) return;
    _started = true;
    _paused = false;
    _start_time = current_time_ms();
}

void Timer::pause() {
    if (_paused && !_started) return;
    _paused = true;
    _pause_time = current_time_ms();
}

void Timer::resume() {
    if (!_paused) return;
    _paused = false;
    // Moves the start by the paused span: started at 1000, paused at 1500 and resumed at 2000
    // gives a start of 1500, so at 2100 the elapsed time is 600.
    _start_time += current_time_ms() - _pause_time;
}

void Timer::stop() {
    _started = false;
    _finished = true;
}

uint32_t Timer::get_elapsed_ms() const {
    if (!_started) return 0;
    return (_paused ? _pause_time : current_time_ms()) - _start_time;
}

// A timer without a callback is never due.
bool Timer::is_due() const { return _callback && _delay <= static_cast<float>(get_elapsed_ms()); }

void Timer::update() {
    if (!is_due()) return;
    run_callback();
    mark_finished();
}

}  // namespace ae
