// The camera preview's size, which the application runtime keeps and the renderer's shader blend
// modes read as the size of the frame they composite over. Written by the platform's size calls
// on their own thread, read by the render thread.
#pragma once

namespace ae {

void set_preview_size(int width, int height);
int get_preview_width();
int get_preview_height();

}  // namespace ae
