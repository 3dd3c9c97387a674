// The GL name of the framebuffer the engine stage renders the 3D world into. The stage rewrites it
// whenever it makes a new framebuffer (its size changed); the application and the 3D engine clear
// that framebuffer when they must not show a stale frame.
#pragma once

namespace ae {

// -1 until the stage first makes its framebuffer.
int get_engine_framebuffer_id();
void set_engine_framebuffer_id(int id);
// Binds the stage's framebuffer and clears it to transparent black and depth 1; nothing before
// the stage has made one.
void clear_engine_framebuffer();

}  // namespace ae
