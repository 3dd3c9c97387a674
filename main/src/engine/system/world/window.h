// The 3D engine's window: the frame interval, pause accounting and a short history of frame times.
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

    // Milliseconds since the previous call. The first call after reset_timing gives 0, so scene work
    // skips the frame after a reset instead of seeing the whole gap; a clock that went backwards
    // gives one frame at 30 per second rather than a huge unsigned value.
    uint32_t delta_ms();
    void reset_timing() { _reset = true; }
    // Ticks the engine timers and records the frame's end time (the last 50 are kept).
    void record_frame();
    // The engine's last step of every frame.
    virtual void on_frame_end() {}
    // The span between pause and resume is left out of the next interval.
    void pause();
    void resume();
    // Frames per second over the last second of recorded frames; 0 with fewer than two frames or
    // when they all fall in the same millisecond.
    int frame_rate() const;

    void set_size(int width, int height) {
        _width = width;
        _height = height;
    }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    const std::deque<uint32_t>& get_frame_times() const { return _frame_times; }

private:
    static constexpr size_t k_frame_history = 50;
    static constexpr uint32_t k_rate_window_ms = 1000;

    int _width = 480;
    int _height = 600;
    uint32_t _last_time = 0;
    uint32_t _pause_start = 0;
    bool _reset = true;
    std::deque<uint32_t> _frame_times;
};

}  // namespace ae
