// Host side of native windows: making them without Java and reading what was presented.
#pragma once

#include <cstdint>
#include <vector>

#include <android/native_window.h>

namespace ae::host {

// A new window of the given size with one reference, not bound to any Surface id.
ANativeWindow* create_window(int width, int height);

// The window that a Surface stand-in with this id maps to (not acquired), or null.
ANativeWindow* window_for_surface_id(int id);

// Stores a presented frame: tightly packed RGBA rows, bottom row first (as glReadPixels gives them).
void present_window_frame(ANativeWindow* window, const uint8_t* rgba, int width, int height);

struct PresentedFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    int present_count = 0;
};
PresentedFrame last_presented_frame(ANativeWindow* window);

}  // namespace ae::host
