#include "engine/base/utils/timer_manager.h"

#include <algorithm>

namespace ae {

TimerManager::~TimerManager() = default;

Timer* TimerManager::add_timer(int delay_ms, Timer::Callback callback) {
    _timers.push_back(std::make_unique<Timer>(delay_ms, callback));
    return _timers.back().get();
}

Timer* TimerManager::get_timer(int id) const {
    for (const auto& timer : _timers) {
        if (timer->get_id() == id) return timer.get();
    }
    return nullptr;
}

void TimerManager::pause_all() {
    for (const auto& timer : _timers) {
        if (timer->is_paused()) continue;
        timer->pause();
        _remembered.push_back(timer.get());
    }
}

void TimerManager::resume_all() {
    for (Timer* timer : _remembered) timer->resume();
    _remembered.clear();
}

void TimerManager::update() {
    if (_timers.empty()) return;
    std::vector<Timer*> finished;
    // By index with the length read at every step: callbacks may add timers, which moves the
    // vector's storage but not the timers themselves.
    for (size_t i = 0; i < _timers.size(); ++i) {
        Timer* timer = _timers[i].get();
        if (timer->is_finished()) {
            finished.push_back(timer);
        } else {
            timer->update();
        }
    }
    for (Timer* timer : finished) {
        _remembered.erase(std::remove(_remembered.begin(), _remembered.end(), timer), _remembered.end());
        _timers.erase(std::find_if(_timers.begin(), _timers.end(),
                                   [timer](const std::unique_ptr<Timer>& t) { return t.get() == timer; }));
    }
}

}  // namespace ae
