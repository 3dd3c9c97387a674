// Face records made up from bare points, for driving face features without a tracker. They are
// announced to the algorithm-record registry like the tracker's own, so every native that takes a
// record address accepts them; only records made here are rewritten or freed here.
#pragma once

#include <cstdint>
#include <mutex>

namespace ae {

struct AlgoHandle;

// Held by every native that reads a record behind an address Java passed, so that a mock record
// is never rewritten or freed while such a native reads it.
std::mutex& algo_record_mutex();

// The mock record at `address` (a new one for an address <= 0) holding one face of the points
// (x, y, 0) taken pairwise from `points`; a trailing unpaired value is ignored, and null or no
// points give an empty face. 0, logged, for an address that is not a mock record. The caller
// holds algo_record_mutex().
int64_t make_mock_face_record(int64_t address, const float* points, int count);

// Gives the face of the mock record at `address` the tracker's face id and head pose (memory order),
// as a tracker that also reports poses does; the points stay. False, logged, for an address that is
// not a mock record. The caller holds algo_record_mutex().
bool set_mock_face_pose(int64_t address, int64_t face_id, const float (&head_pose)[16]);

// Withdraws and frees a mock record with its face result; anything else is logged and left alone.
// The caller holds algo_record_mutex().
void destroy_mock_face_record(int64_t address);

}  // namespace ae
