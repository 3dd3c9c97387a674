// The 3D engine's window: frame timing and the pause bookkeeping of the engine's timers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace ae {

class Window {
public:
    Window();
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Milliseconds since the previous call. A clock that went backwards gives one frame at 30 per
    // second rather than a huge unsigned value; the first call after a restart gives 0, so that
    // scene work skips the frame that follows a reset instead of seeing the whole gap.
    uint32_t get_frame_delta();
    void restart() { _restart = true; }
    // Ticks the engine timers and records the frame's end time.
    void end_frame();
    virtual void on_post_frame() {}
    void pause();
    void resume();

    const std::deque<uint32_t>& get_frame_times() const { return _frame_times; }
    uint32_t get_paused_total() const { return _paused_total; }

private:
    static constexpr size_t k_frame_history = 50;

    bool _restart = true;
    uint32_t _last_time = 0;
    std::deque<uint32_t> _frame_times;
    uint32_t _pause_start = 0;
    uint32_t _paused_total = 0;
};

}  // namespace ae
