// An output drawn onto an EGL window surface, with a snapshot of the frame on request.
#pragma once

#include <android/native_window.h>

#include "engine/filter_framework/target_view.h"

namespace ae {

class TargetSurface : public TargetView {
public:
    // A null window leaves the view without a surface until set_surface_window gives it one.
    TargetSurface(FillMode fill_mode, ANativeWindow* window);
    ~TargetSurface() override;

    void set_surface_window(ANativeWindow* window);
    void read_pixel(OnSnapShotFinishCallback* callback) override;
    void update(long long pts) override;
    void take_picture(long long pts);

    void* get_egl_surface() const { return _egl_surface; }

private:
    void _release_surface();

    void* _egl_surface = nullptr;
    // The window drawn to is held for as long as its surface lives: the caller may drop its own
    // reference as soon as the target exists.
    ANativeWindow* _window = nullptr;
    unsigned char* _snapshot_pixels = nullptr;
    int _snapshot_width = 0;
    int _snapshot_height = 0;
    bool _snapshot_requested = false;
    OnSnapShotFinishCallback* _snapshot_callback = nullptr;
};

}  // namespace ae
