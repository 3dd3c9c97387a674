// Stable positions (0 to 3) for tracked faces: a face keeps its position while the tracker keeps
// its id, so per-face effects do not jump between faces when the tracker reorders its list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace ae {

class FaceIndexTable {
public:
    static constexpr int kPositions = 4;
    static constexpr int64_t kFree = -1;
    // The face held here disappeared in the last rebuild; free again after the next one.
    static constexpr int64_t kVanished = -2;

    // Every position free; until the first rebuild each answers -1 (no face there).
    FaceIndexTable();

    // Reassigns positions from the face ids of the newest result, in list order.
    void rebuild(const std::vector<int64_t>& face_ids);
    // Index in the face list of the face at `position`: -1 for none, -2 just after it vanished,
    // 0 for a position outside 0 to 3.
    int answer(int position);

private:
    void _reset_answers();

    int64_t _assigned[kPositions];  // tracker id, kFree or kVanished
    std::map<int, int> _answers;
};

}  // namespace ae
