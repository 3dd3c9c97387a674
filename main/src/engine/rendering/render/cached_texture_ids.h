// GL texture names the renderer keeps between frames: the engine stage's camera texture, drawn as
// the 3D background, and the person-mask texture the platform uploads. Both belong to a case's
// pipeline, so the renderer forgets them between cases; -1 means none.
#pragma once

namespace ae {

int get_camera_background_texture_id();
void set_camera_background_texture_id(int id);
int get_segmentation_mask_texture_id();
void set_segmentation_mask_texture_id(int id);
// Both back to -1.
void forget_cached_texture_ids();

}  // namespace ae
