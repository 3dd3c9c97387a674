/*
 * Owns every timer through a list of unique pointers, so a timer's address stays fixed while the
 * list grows. Each public call takes the manager's lock. While the tick walks the list it sets
 * _ticking, and only the tick erases timers then, so end_all merely stops them. A timer found
 * finished is erased by the tick that finds it, and any pointer to it in the remembered list goes
 * with it.
 */
#include "engine/base/utils/timer_manager.h"

#include <algorithm>

namespace ae {

TimerManager::~TimerManager() = default;

Timer* TimerManager::_append(int delay_ms, Timer::Callback callback) {
    _timers.push_back(std::make_unique<Timer>(delay_ms, callback));
    return _timers.back().get();
}

Timer* TimerManager::_find(int id) const {
    for (const auto& timer : _timers) {
        if (timer->get_id() == id) return timer.get();
    }
    return nullptr;
}

// The member function runs under the lock, so stop, pause and resume never race the tick's checks
// of that timer.
bool TimerManager::_apply(int id, void (Timer::*operation)()) {
    std::lock_guard<std::mutex> lock(_mutex);
    Timer* timer = _find(id);
    if (timer) (timer->*operation)();
    return timer != nullptr;
}

Timer* TimerManager::add_timer(int delay_ms, Timer::Callback callback) {
    std::lock_guard<std::mutex> lock(_mutex);
    return _append(delay_ms, callback);
}

Timer* TimerManager::get_timer(int id) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _find(id);
}

int TimerManager::start_timer(int delay_ms, Timer::Callback callback, const MapData& user_data) {
    std::lock_guard<std::mutex> lock(_mutex);
    Timer* timer = _append(delay_ms, callback);
    timer->set_user_data(user_data);
    timer->start();
    return timer->get_id();
}

bool TimerManager::stop_timer(int id) { return _apply(id, &Timer::stop); }

bool TimerManager::pause_timer(int id) { return _apply(id, &Timer::pause); }

bool TimerManager::resume_timer(int id) { return _apply(id, &Timer::resume); }

void TimerManager::end_all() {
    std::lock_guard<std::mutex> lock(_mutex);
    _remembered.clear();
    if (!_ticking) {
        _timers.clear();
        return;
    }
    // The running tick holds timers of the list, the one whose callback got here among them.
    for (const auto& timer : _timers) timer->stop();
}

void TimerManager::pause_all() {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& timer : _timers) {
        if (timer->is_paused()) continue;
        timer->pause();
        _remembered.push_back(timer.get());
    }
}

void TimerManager::resume_all() {
    std::lock_guard<std::mutex> lock(_mutex);
    for (Timer* timer : _remembered) timer->resume();
    _remembered.clear();
}

void TimerManager::update() {
    std::unique_lock<std::mutex> lock(_mutex);
    // A callback that calls update itself returns here instead of walking the list a second time.
    if (_timers.empty() || _ticking) return;
    _ticking = true;
    std::vector<Timer*> finished;
    // By index with the length read at every step: callbacks may add timers, which moves the
    // vector's storage but not the timers themselves.
    for (size_t i = 0; i < _timers.size(); ++i) {
        Timer* timer = _timers[i].get();
        if (timer->is_finished()) {
            finished.push_back(timer);
            continue;
        }
        if (!timer->is_due()) continue;
        // The pointer stays valid while unlocked, because nothing erases from the list while
        // _ticking is set.
        lock.unlock();
        timer->run_callback();
        lock.lock();
        timer->mark_finished();
    }
    for (Timer* timer : finished) {
        _remembered.erase(std::remove(_remembered.begin(), _remembered.end(), timer), _remembered.end());
        // The search always finds the timer, since only this tick erased from the list while it
        // ran.
        _timers.erase(std::find_if(_timers.begin(), _timers.end(),
                                   [timer](const std::unique_ptr<Timer>& t) { return t.get() == timer; }));
    }
    _ticking = false;
}

}  // namespace ae
