#include "engine/base/data/landmark_slot.h"

#include <cstring>

namespace ae {
namespace {

// Resizes `to` to the source's length and copies every element (strings and inner vectors deeply);
// capacity stays, so a slot reused for results of the same shape does not allocate.
template <typename T>
void copy_list(std::vector<T>& to, const std::vector<T>& from) {
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) to[i] = from[i];
}

}  // namespace

bool LandMarkSlot::try_take() { return _exchange(COMPLETE, TAKEN); }

void LandMarkSlot::release() {
    if (!_exchange(TAKEN, COMPLETE)) _exchange(TAKEN_CLEARED, EMPTY);
}

bool LandMarkSlot::try_claim() { return _exchange(EMPTY, WRITING) || _exchange(COMPLETE, WRITING); }

void LandMarkSlot::copy_from(const FaceResult& result, int64_t time_stamp, float width, float height) {
    _time_stamp.store(time_stamp, std::memory_order_relaxed);
    status = result.status;
    orientation = 0;
    mirror = 0;
    blend_shapes.clear();
    frame_width = width;
    frame_height = height;
    copy_list(face_boxes, result.face_boxes);
    copy_list(face_ids, result.face_ids);
    copy_list(landmarks, result.landmarks);
    copy_list(action_lists, result.actions);
    copy_list(second_point_lists, result.second_points);
    copy_list(second_string_lists, result.second_strings);

    head_poses.resize(result.poses.size());
    for (size_t face = 0; face < result.poses.size(); ++face) {
        // A face without a pose record keeps the matrix this slot last held for it.
        if (result.poses[face]) std::memcpy(head_poses[face].data(), result.poses[face]->head_pose, 64);
    }
    named_transforms.resize(result.transform_sets.size());
    for (size_t face = 0; face < result.transform_sets.size(); ++face) {
        if (!result.transform_sets[face]) continue;
        // Names the new result lacks keep their last matrix.
        for (const auto& [name, record] : result.transform_sets[face]->transforms) {
            if (record) std::memcpy(named_transforms[face][name].data(), record->matrix, 64);
        }
    }
}

void LandMarkSlot::publish(int first_extra, int second_extra) {
    extra1 = first_extra;
    extra2 = second_extra;
    _consumed.store(false);
    _state.store(COMPLETE);
}

void LandMarkSlot::clear() {
    if (!_exchange(COMPLETE, EMPTY)) _exchange(TAKEN, TAKEN_CLEARED);
}

}  // namespace ae
