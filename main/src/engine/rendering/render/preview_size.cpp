/*
 * Keeps the camera preview's width and height in two atomics, each read or written on its own; 720
 * by 1280 holds until the first set call.
 */
#include "engine/rendering/render/preview_size.h"

#include <atomic>

namespace ae {

namespace {
std::atomic<int> s_preview_width{720};
std::atomic<int> s_preview_height{1280};
}  // namespace

void set_preview_size(int width, int height) {
    s_preview_width.store(width);
    s_preview_height.store(height);
}
int get_preview_width() { return s_preview_width.load(); }
int get_preview_height() { return s_preview_height.load(); }

}  // namespace ae
