#include "engine/rendering/render/cached_texture_ids.h"

#include <atomic>

namespace ae {

namespace {
// Written by the pipeline and the platform on their threads, read by the render thread.
std::atomic<int> s_camera_background_texture_id{-1};
std::atomic<int> s_segmentation_mask_texture_id{-1};
}  // namespace

int get_camera_background_texture_id() { return s_camera_background_texture_id.load(); }
void set_camera_background_texture_id(int id) { s_camera_background_texture_id.store(id); }
int get_segmentation_mask_texture_id() { return s_segmentation_mask_texture_id.load(); }
void set_segmentation_mask_texture_id(int id) { s_segmentation_mask_texture_id.store(id); }

void forget_cached_texture_ids() {
    s_camera_background_texture_id.store(-1);
    s_segmentation_mask_texture_id.store(-1);
}

}  // namespace ae
