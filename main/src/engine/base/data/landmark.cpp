/*
 * Keeps the newest face-tracker results in a small ring of slots for readers on other threads.
 * Writers copy a result into the next free slot under _writer_mutex. Readers hold one slot through
 * SlotTake (try_take, then release) for the length of a single query, and a writer skips any slot
 * a reader holds. In normal mode readers use the newest slot, _read_index. In frame-cache mode
 * they use the slot whose time stamp equals _current_time_stamp, or _fallback_slot when none does.
 * The PAUSE update state stops writes and turns frame matching off. Mesh and standard-face queries
 * forward to static LandmarkUtils and touch no slot.
 */
#include "engine/base/data/landmark.h"

#include "engine/log/log.h"

namespace ae {

// A reader's hold on one slot for the length of a query.
class LandMark::SlotTake {
public:
    // try_take may fail; then the take converts to false and the destructor releases nothing.
    explicit SlotTake(LandMarkSlot& slot) : _slot(slot), _taken(slot.try_take()) {}
    // The slot the store's mode chooses. In frame-cache mode the slot may be rewritten between
    // matching its time stamp and taking it, so the match is checked again once it is held.
    explicit SlotTake(LandMark& store) : SlotTake(store._chosen_slot()) {
        if (_taken && store._matches_frame_only() && _slot.time_stamp() != store._current_time_stamp.load()) {
            _slot.release();
            _taken = false;
        }
    }
    ~SlotTake() {
        if (_taken) _slot.release();
    }
    SlotTake(const SlotTake&) = delete;
    SlotTake& operator=(const SlotTake&) = delete;

    explicit operator bool() const { return _taken; }
    const LandMarkSlot& slot() const { return _slot; }

private:
    LandMarkSlot& _slot;
    bool _taken;
};

void LandMark::set_frame_size(const float* width, const float* height) {
    // The size is held in _next_frame and copied into the next result stored, not into slots
    // already written.
    std::lock_guard<std::mutex> lock(_writer_mutex);
    _next_frame.set_frame_size(width, height);
}

void LandMark::set_face_data(const FaceResult* result, int flag, int extra1, int extra2, int64_t time_stamp) {
    std::lock_guard<std::mutex> lock(_writer_mutex);
    // While paused, each result, including a null one, is dropped.
    if (_update_state.load() == PAUSE) return;
    if (!result) {
        // A null result clears every slot.
        for (LandMarkSlot& slot : _slots) slot.clear();
        return;
    }
    // Take the next slot in turn; one a reader holds is skipped rather than overwritten under it.
    const int first = _write_index.load() % kSlotCount;
    int chosen = -1;
    for (int step = 0; step < kSlotCount && chosen < 0; ++step) {
        const int candidate = (first + step) % kSlotCount;
        if (_slots[candidate].try_claim()) chosen = candidate;
    }
    if (chosen < 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "landmark debug: every slot is in use, result dropped\n");
        return;
    }
    // The read index moves before the copy, so a reader during the copy answers as for an empty
    // store instead of falling back to an older result.
    _write_index.store(chosen);
    _read_index.store(chosen);
    LandMarkSlot& slot = _slots[chosen];
    slot.copy_from(*result, time_stamp, _next_frame.frame_width(), _next_frame.frame_height());
    slot.publish(extra1, extra2);
    // chosen + 1 can equal kSlotCount; the modulo at the next write wraps it back to slot 0.
    _write_index.store(chosen + 1);
}

void LandMark::set_data_update_state(int state) {
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "landmark debug: update state %d\n", state);
    _update_state.store(state);
}

void LandMark::set_frame_cache_mode(int on) {
    // Any non-zero value turns frame-cache mode on.
    _frame_cache.store(on != 0);
    if (on != 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "landmark debug:%d 帧缓存策略生效\n", on);
    } else {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "landmark debug:%d 帧缓存策略关闭\n", 0);
    }
}

void LandMark::set_current_time_stamp(int64_t time_stamp) { _current_time_stamp.store(time_stamp); }

// Pausing switches readers back to the newest slot even while frame-cache mode is on.
bool LandMark::_matches_frame_only() const { return _frame_cache.load() && _update_state.load() != PAUSE; }

LandMarkSlot& LandMark::_chosen_slot() {
    if (!_matches_frame_only()) return _slots[_read_index.load()];
    const int64_t wanted = _current_time_stamp.load();
    for (LandMarkSlot& slot : _slots) {
        if (slot.time_stamp() == wanted) return slot;
    }
    // No slot carries the current frame's time stamp, so readers get the fallback slot.
    return _fallback_slot;
}

LandmarkUtils LandMark::_utils_for(const LandMarkSlot& slot) {
    LandmarkUtils utils;
    // Scales with the frame size stored in the slot at copy time, not the size set since then.
    utils.set_frame_size(&slot.frame_width, &slot.frame_height);
    return utils;
}

bool LandMark::has_face() {
    SlotTake take(*this);
    // 200 is the tracker's status for a valid result.
    return take && take.slot().status == 200 && !take.slot().landmarks.empty();
}

int LandMark::get_face_count() {
    SlotTake take(*this);
    return take ? static_cast<int>(take.slot().landmarks.size()) : 0;
}

bool LandMark::is_face_valid(int face) {
    SlotTake take(*this);
    if (!take) return true;
    const LandMarkSlot& slot = take.slot();
    // The cast to unsigned turns a negative face into a huge index, so -1 fails the range test.
    return slot.status == 200 && static_cast<size_t>(static_cast<unsigned>(face)) < slot.landmarks.size() &&
           !slot.landmarks[face].empty();
}

int LandMark::map_face_index(int position) {
    {
        SlotTake take(*this);
        // When the slot cannot be taken the table is not rebuilt and answers from its previous
        // state.
        if (take) _face_index_table.rebuild(take.slot().face_ids);
    }
    return _face_index_table.answer(position);
}

LandMarkSlot* LandMark::get_current_face_result() { return &_slots[_read_index.load()]; }

bool LandMark::get_dense_face_points(std::vector<float>& out, int face) {
    SlotTake take(*this);
    if (!take) return false;
    return _utils_for(take.slot()).get_dense_face_points(out, face, take.slot().landmarks, take.slot().head_poses);
}

bool LandMark::get_head_pose_angles(std::vector<float>& out, int face) {
    SlotTake take(*this);
    if (!take) return false;
    return LandmarkUtils::get_head_pose_angles(out, face, take.slot().head_poses);
}

void LandMark::get_normalized_face_points(std::vector<float>& out, int face) {
    // Always reads the newest slot directly, without frame-cache matching.
    SlotTake take(_slots[_read_index.load()]);
    if (take) _utils_for(take.slot()).get_normalized_face_points(out, face, take.slot().landmarks);
}

// Mesh and standard-face data are fixed tables, so these calls need no slot or hold.
bool LandMark::get_mesh_by_type(int type, std::vector<int>& indices, std::vector<float>& texcoords) {
    return LandmarkUtils::get_mesh_by_type(type, indices, texcoords);
}
void LandMark::get_mesh_indices_by_type(int type, std::vector<int>& indices) {
    LandmarkUtils::get_mesh_indices_by_type(type, indices);
}
bool LandMark::get_mesh_type0(std::vector<int>& i, std::vector<float>& t) { return LandmarkUtils::get_mesh_type0(i, t); }
bool LandMark::get_mesh_type1(std::vector<int>& i, std::vector<float>& t) { return LandmarkUtils::get_mesh_type1(i, t); }
bool LandMark::get_mesh_type2(std::vector<int>& i, std::vector<float>& t) { return LandmarkUtils::get_mesh_type2(i, t); }
bool LandMark::get_mesh_type3(std::vector<int>& i, std::vector<float>& t) { return LandmarkUtils::get_mesh_type3(i, t); }
bool LandMark::get_mesh_type4(std::vector<int>& i, std::vector<float>& t) { return LandmarkUtils::get_mesh_type4(i, t); }
bool LandMark::get_face_cover_mesh(std::vector<int>& i, std::vector<float>& t) {
    return LandmarkUtils::get_face_cover_mesh(i, t);
}
bool LandMark::get_eyebrow_mesh(std::vector<int>& i, std::vector<float>& t) {
    return LandmarkUtils::get_eyebrow_mesh(i, t);
}
bool LandMark::get_face_mesh_indices_u16(std::vector<uint16_t>& indices) {
    return LandmarkUtils::get_face_mesh_indices_u16(indices);
}
bool LandMark::get_eyeball_mesh_indices(std::vector<uint32_t>& out) {
    return LandmarkUtils::get_eyeball_mesh_indices(out);
}
void LandMark::get_standard_face_points(std::vector<float>& out) { LandmarkUtils::get_standard_face_points(out); }
void LandMark::get_standard_face_triangles(std::vector<int>& out) { LandmarkUtils::get_standard_face_triangles(out); }

}  // namespace ae
