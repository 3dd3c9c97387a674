// The end of a read-back chain: reads its input texture into one of three rotating pixel buffers
// and hands that buffer to a callback.
#pragma once

#include "engine/filter_framework/target.h"

namespace ae {

class PixelInfo;

// Receives a read-back frame on the render thread; true when the receiver consumed it. The buffer
// stays untouched for the next two frames.
class OnPixelReadFinishCallback {
public:
    virtual ~OnPixelReadFinishCallback() = default;
    virtual bool on_pixel_read_finished(PixelInfo* pixels) = 0;
};

class PixelReadTarget : public Target {
public:
    static constexpr int kBufferCount = 3;

    // `info` gives the size, attributes, name and tag of the buffers; with `use_pbo` the read goes
    // through two pixel-pack buffers and a frame's pixels arrive one frame later.
    PixelReadTarget(PixelInfo* info, OnPixelReadFinishCallback* callback, bool use_pbo);
    ~PixelReadTarget() override;

    void update(long long pts) override;
    PixelInfo* get_buffer_from_cache();
    void read_pixel(int width, int height, unsigned char* dst, int size);
    void notify_pixel_read_finished(PixelInfo* pixels);
    bool is_current_frame_consumed() const { return _frame_consumed; }

    int get_buffer_index() const { return _buffer_index; }
    PixelInfo* get_buffer(int index) const { return _buffers[index]; }

private:
    void gen_pbo();
    void destroy_pbo();

    int _buffer_index = -1;
    PixelInfo* _buffers[kBufferCount] = {nullptr, nullptr, nullptr};
    int _pbo_write_index = 0;
    int _pbo_read_index = 0;
    bool _frame_consumed = false;
    bool _use_pbo;
    unsigned _pbos[2] = {0, 0};
    PixelInfo* _pixel_info;
    OnPixelReadFinishCallback* _callback;
};

}  // namespace ae
