#include "engine/base/data/face_index_table.h"

namespace ae {

FaceIndexTable::FaceIndexTable() { _reset_answers(); }

void FaceIndexTable::_reset_answers() {
    _answers.clear();
    for (int position = 0; position < kPositions; ++position) _answers[position] = -1;
}

void FaceIndexTable::rebuild(const std::vector<int64_t>& face_ids) {
    _reset_answers();
    // For a repeated id the last index counts.
    std::map<int64_t, int> index_of;
    for (size_t i = 0; i < face_ids.size(); ++i) index_of[face_ids[i]] = static_cast<int>(i);

    for (int position = 0; position < kPositions; ++position) {
        int64_t& id = _assigned[position];
        if (id >= 0 && index_of.count(id)) continue;
        if (id >= 0) {
            id = kVanished;
            _answers[position] = static_cast<int>(kVanished);
        } else if (id == kVanished) {
            id = kFree;
        }
    }
    // Ascending id order (the map's order), so equal sets of faces always land the same way.
    for (const auto& [id, index] : index_of) {
        int taken = -1;
        for (int position = 0; position < kPositions && taken < 0; ++position) {
            if (_assigned[position] == id) taken = position;
        }
        for (int position = 0; position < kPositions && taken < 0; ++position) {
            if (_assigned[position] < 0) {
                _assigned[position] = id;
                taken = position;
            }
        }
        if (taken >= 0) _answers[taken] = index;
    }
}

int FaceIndexTable::answer(int position) {
    // A position outside the table answers 0 until the next rebuild forgets it.
    return _answers.emplace(position, 0).first->second;
}

}  // namespace ae
