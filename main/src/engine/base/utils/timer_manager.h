// The engine's timers, ticked once per frame by the window on the render thread. A timer that
// fires in a tick stays listed, finished, until the next tick erases it; timers added by
// callbacks during a tick are reached in that same tick.
//
// Case scripts schedule and cancel delayed calls on the IO thread during a load while the render
// thread ticks, so the list and every timer's state are guarded by the manager's lock. The Timer
// pointers that add_timer and get_timer hand out are for the render thread, which owns the tick;
// other threads work through the calls that take an id.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/utils/singleton.h"
#include "engine/base/utils/timer.h"

namespace ae {

class TimerManager : public Singleton<TimerManager> {
public:
    // Not started; the manager owns it until it is erased after finishing.
    Timer* add_timer(int delay_ms, Timer::Callback callback);
    // Finished timers are still found until the tick that erases them.
    Timer* get_timer(int id) const;

    // Any thread. A started timer carrying a copy of the user data; returns its id.
    int start_timer(int delay_ms, Timer::Callback callback, const MapData& user_data);
    // Any thread. False when no timer has the id.
    bool stop_timer(int id);
    bool pause_timer(int id);
    bool resume_timer(int id);
    // Any thread, also from a callback during a tick: every timer listed now ends without firing
    // again and is erased at once, or by the tick that is running. Timers added after it live on.
    void end_all();

    // Pauses every timer not already paused and remembers it; resume_all resumes only those.
    void pause_all();
    void resume_all();
    // Callbacks run without the lock: they run scripts, which may add, stop or end timers, and a
    // script on another thread may hold its state's lock while it waits for this one.
    void update();

    ~TimerManager() override;

private:
    friend class Singleton<TimerManager>;
    TimerManager() = default;

    Timer* _append(int delay_ms, Timer::Callback callback);
    Timer* _find(int id) const;
    bool _apply(int id, void (Timer::*operation)());

    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<Timer>> _timers;
    std::vector<Timer*> _remembered;
    // A tick is walking the list: nothing but the tick may erase from it.
    bool _ticking = false;
};

}  // namespace ae
