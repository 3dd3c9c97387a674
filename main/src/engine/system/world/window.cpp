/*
 * Measures frame intervals and frame rate from millisecond clock readings. delta_ms and resume
 * both move the same last-time mark, and record_frame feeds the deque that frame_rate reads.
 */
#include "engine/system/world/window.h"

#include "engine/base/utils/clock.h"
#include "engine/base/utils/timer_manager.h"

namespace ae {

namespace {
constexpr uint32_t k_backwards_delta_ms = 33;
}

Window::Window() : _last_time(current_time_ms()) {}

uint32_t Window::delta_ms() {
    const uint32_t now = current_time_ms();
    // Signed, so a clock going backwards is seen: last 1000, now 990 gives -10 and so 33.
    const int64_t delta = static_cast<int64_t>(now) - static_cast<int64_t>(_last_time);
    // Updated even on the reset path, so the next interval starts from this call.
    _last_time = now;
    if (_reset) {
        _reset = false;
        return 0;
    }
    return delta < 0 ? k_backwards_delta_ms : static_cast<uint32_t>(delta);
}

void Window::record_frame() {
    TimerManager::get_instance()->update();
    if (_frame_times.size() >= k_frame_history) _frame_times.pop_front();
    _frame_times.push_back(current_time_ms());
}

void Window::pause() {
    TimerManager::get_instance()->pause_all();
    _pause_start = current_time_ms();
}

void Window::resume() {
    TimerManager::get_instance()->resume_all();
    // Only a resume that follows a pause moves the frame time: a spare resume must not shift it.
    if (_pause_start != 0) _last_time += current_time_ms() - _pause_start;
    _pause_start = 0;
}

int Window::frame_rate() const {
    if (_frame_times.size() < 2) return 0;
    const uint32_t newest = _frame_times.back();
    int count = 0;
    uint32_t oldest = newest;
    for (auto it = _frame_times.rbegin(); it != _frame_times.rend() && newest - *it <= k_rate_window_ms; ++it) {
        ++count;
        oldest = *it;
    }
    const uint32_t span = newest - oldest;
    if (span == 0) return 0;
    // Times 1000, 1016, 1033 and 1050 give count 4 and span 50, so 80.
    return static_cast<int>(1000.0 * count / span);
}

}  // namespace ae
