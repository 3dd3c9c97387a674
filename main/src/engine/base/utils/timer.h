// A one-shot timer: fires its callback once, in the first tick at which its running time reaches
// its delay. Paused time does not count. Timers without a callback serve as stopwatches.
#pragma once

#include <cstdint>

#include "engine/base/bridge/map_data.h"

namespace ae {

class Timer {
public:
    using Callback = void (*)(int timer_id, MapData* user_data);

    Timer(int delay_ms, Callback callback);

    // The process-wide id source that timers, download requests and other engine objects share;
    // ids are unique among all of them, starting at 0.
    static int next_id();

    void start();
    // Pausing a paused, running timer again moves the pause time to now, so the span since the
    // first pause then counts as running time.
    void pause();
    void resume();
    // Finished without firing; the manager erases it at its next tick.
    void stop();
    uint32_t get_elapsed_ms() const;
    // Fires when the running time has reached the delay, whatever the started and paused flags.
    void update();
    // The steps of update, for a tick that calls back without holding its lock.
    bool is_due() const;
    void run_callback() { _callback(_id, &_user_data); }
    void mark_finished() { _finished = true; }

    // Merges into the user data the callback receives.
    void set_user_data(const MapData& data) { _user_data = data; }
    int get_id() const { return _id; }
    bool is_started() const { return _started; }
    bool is_paused() const { return _paused; }
    bool is_finished() const { return _finished; }
    bool is_running() const { return _started && !_paused; }

private:
    uint32_t _start_time = 0;
    uint32_t _pause_time = 0;
    float _delay;
    bool _started = false;
    bool _paused = false;
    bool _finished = false;
    Callback _callback;
    int _id;
    MapData _user_data;
};

}  // namespace ae
