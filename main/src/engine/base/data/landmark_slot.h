// One slot of the landmark store: a deep copy of one tracker result and the state word through which
// the writing thread and the reading render thread hand it to each other without a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/data/face_result.h"
#include "engine/base/data/landmark_types.h"

namespace ae {

class LandMarkSlot {
public:
    enum State : int {
        EMPTY = 0,
        WRITING = 1,
        COMPLETE = 2,
        TAKEN = 3,
        // Taken by a reader when the store was cleared: the reader's release empties it instead of
        // making it complete again, and no writer may claim it before then.
        TAKEN_CLEARED = 4,
    };

    int state() const { return _state.load(); }

    // Reader side. A reader works on the slot only between a successful try_take and its release;
    // the compare-and-exchange makes the take and a writer's claim exclusive of each other.
    bool try_take();
    void release();

    // Writer side (one writer at a time). A slot a reader has taken is never claimed.
    bool try_claim();
    void copy_from(const FaceResult& result, int64_t time_stamp, float frame_width, float frame_height);
    void publish(int extra1, int extra2);
    void clear();

    int64_t time_stamp() const { return _time_stamp.load(std::memory_order_relaxed); }
    bool consumed() const { return _consumed.load(); }
    // Set by the face data handler once it has turned the slot into script data.
    void set_consumed(bool consumed) { _consumed.store(consumed); }

    // Contents: read them only while the slot is taken.
    int extra1 = 0;
    int extra2 = 0;
    int status = 0;
    // The screen rotation (1 a quarter turn clockwise, 2 counter-clockwise, 3 a half turn) and the
    // mirroring the head poses were tracked under; the tracker record carries neither, so 0.
    int orientation = 0;
    int mirror = 0;
    // The size of the frame the result was tracked in, kept with the result so a reader never
    // pairs one frame's points with another frame's size.
    float frame_width = 0.0f;
    float frame_height = 0.0f;
    std::vector<int64_t> face_ids;
    std::vector<FaceBox> face_boxes;
    std::vector<std::vector<std::string>> action_lists;
    FaceLandmarkLists landmarks;
    FaceLandmarkLists second_point_lists;
    std::vector<std::vector<std::string>> second_string_lists;
    FacePoseList head_poses;
    // Per face, joint name -> three columns of four floats, then the translation x, y, z.
    std::vector<std::map<std::string, FaceMatrix44>> named_transforms;
    // Per face, blend-shape name and weight; the tracker record carries none.
    std::vector<std::vector<std::pair<std::string, float>>> blend_shapes;

private:
    bool _exchange(int from, int to) { return _state.compare_exchange_strong(from, to); }

    // Atomic because frame-cache readers compare it before they take the slot.
    std::atomic<int64_t> _time_stamp{0};
    std::atomic<int> _state{EMPTY};
    std::atomic<bool> _consumed{false};
};

}  // namespace ae
