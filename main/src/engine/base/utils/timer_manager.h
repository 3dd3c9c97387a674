// The engine's timers, ticked once per frame by the window on the render thread. A timer that
// fires in a tick stays listed, finished, until the next tick erases it; timers added by
// callbacks during a tick are reached in that same tick.
#pragma once

#include <memory>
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
    // Pauses every timer not already paused and remembers it; resume_all resumes only those.
    void pause_all();
    void resume_all();
    void update();

    ~TimerManager() override;

private:
    friend class Singleton<TimerManager>;
    TimerManager() = default;

    std::vector<std::unique_ptr<Timer>> _timers;
    std::vector<Timer*> _remembered;
};

}  // namespace ae
