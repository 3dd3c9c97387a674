// What the engine stage publishes for the 3D side. The GL name of the framebuffer it renders the
// 3D world into is rewritten whenever the stage makes a new framebuffer (its size changed); the
// application and the 3D engine clear that framebuffer when they must not show a stale frame.
#pragma once

namespace ae {

// -1 until the stage first makes its framebuffer.
int get_engine_framebuffer_id();
void set_engine_framebuffer_id(int id);
// The GL name of the camera texture the stage saw in its last enabled frame; -1 before the first.
int get_engine_camera_texture_id();
void set_engine_camera_texture_id(int id);
// Binds the stage's framebuffer and clears it to transparent black and depth 1; nothing before
// the stage has made one.
void clear_engine_framebuffer();

}  // namespace ae
