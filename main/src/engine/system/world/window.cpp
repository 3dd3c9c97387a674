#include "engine/system/world/window.h"

#include "engine/base/utils/clock.h"
#include "engine/base/utils/timer_manager.h"

namespace ae {

namespace {
constexpr uint32_t k_backwards_delta_ms = 33;
}

Window::Window() : _last_time(current_time_ms()) {}

uint32_t Window::get_frame_delta() {
    const uint32_t now = current_time_ms();
    const int64_t delta = static_cast<int64_t>(now) - static_cast<int64_t>(_last_time);
    _last_time = now;
    if (_restart) {
        _restart = false;
        return 0;
    }
    return delta < 0 ? k_backwards_delta_ms : static_cast<uint32_t>(delta);
}

void Window::end_frame() {
    TimerManager::get_instance()->update();
    _frame_times.push_back(current_time_ms());
    if (_frame_times.size() > k_frame_history) _frame_times.pop_front();
}

void Window::pause() {
    TimerManager::get_instance()->pause_all();
    _pause_start = current_time_ms();
}

void Window::resume() {
    TimerManager::get_instance()->resume_all();
    if (_pause_start != 0) _paused_total += current_time_ms() - _pause_start;
    _pause_start = 0;
}

}  // namespace ae
