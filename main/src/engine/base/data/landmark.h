// The landmark store: the newest face-tracker results for the whole engine, handed from the thread
// that delivers them to the render thread through three slots with atomic states. Readers never
// wait: a reader that finds no complete slot gets a neutral answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/base/data/face_index_table.h"
#include "engine/base/data/face_result.h"
#include "engine/base/data/landmark_slot.h"
#include "engine/base/data/landmark_utils.h"
#include "engine/base/utils/singleton.h"

namespace ae {

class LandMark : public Singleton<LandMark> {
public:
    enum UpdateState : int {
        RUNNING = 0,
        PAUSE = 1,
    };
    static constexpr int kSlotCount = 3;

    // Writer side (the threads that deliver tracker results).
    void set_frame_size(const float* width, const float* height);
    // Stores a copy of the result, or clears the store when result is null; nothing while paused.
    // `flag` is the tracker's update flag, which the store does not need.
    void set_face_data(const FaceResult* result, int flag, int extra1, int extra2, int64_t time_stamp);
    void set_data_update_state(int state);
    void set_frame_cache_mode(int on);

    // Render side.
    void set_current_time_stamp(int64_t time_stamp);
    bool has_face();
    int get_face_count();
    bool is_face_valid(int face);
    int map_face_index(int position);
    // The slot at the read index. Its contents may be read only between its try_take and release.
    LandMarkSlot* get_current_face_result();
    bool get_dense_face_points(std::vector<float>& out, int face);
    bool get_head_pose_angles(std::vector<float>& out, int face);
    void get_normalized_face_points(std::vector<float>& out, int face);

    // The face model's fixed meshes.
    bool get_mesh_by_type(int type, std::vector<int>& indices, std::vector<float>& texcoords);
    void get_mesh_indices_by_type(int type, std::vector<int>& indices);
    bool get_mesh_type0(std::vector<int>& indices, std::vector<float>& texcoords);
    bool get_mesh_type1(std::vector<int>& indices, std::vector<float>& texcoords);
    bool get_mesh_type2(std::vector<int>& indices, std::vector<float>& texcoords);
    bool get_mesh_type3(std::vector<int>& indices, std::vector<float>& texcoords);
    bool get_mesh_type4(std::vector<int>& indices, std::vector<float>& texcoords);
    bool get_face_cover_mesh(std::vector<int>& indices, std::vector<float>& texcoords);
    bool get_eyebrow_mesh(std::vector<int>& indices, std::vector<float>& texcoords);
    bool get_face_mesh_indices_u16(std::vector<uint16_t>& indices);
    bool get_eyeball_mesh_indices(std::vector<uint32_t>& out);
    void get_standard_face_points(std::vector<float>& out);
    void get_standard_face_triangles(std::vector<int>& out);

private:
    friend class Singleton<LandMark>;
    LandMark() = default;
    ~LandMark() override = default;

    class SlotTake;
    // Frame-cache mode and not paused: readers want the slot of the frame being rendered.
    bool _matches_frame_only() const;
    LandMarkSlot& _chosen_slot();
    // The utilities with the frame size the slot's result was tracked in.
    static LandmarkUtils _utils_for(const LandMarkSlot& slot);

    FaceIndexTable _face_index_table;
    std::atomic<int64_t> _current_time_stamp{0};
    LandMarkSlot _slots[kSlotCount];
    std::atomic<int> _write_index{0};
    std::atomic<int> _read_index{0};
    // Never written: frame-cache readers that match no slot look here and find nothing ready.
    LandMarkSlot _fallback_slot;
    std::atomic<bool> _frame_cache{false};
    std::atomic<int> _update_state{RUNNING};
    // Serialises writers only (results may arrive on more than one Java thread); readers never
    // take it.
    std::mutex _writer_mutex;
    // Holds the frame size announced for the next result.
    LandmarkUtils _next_frame;
};

}  // namespace ae
