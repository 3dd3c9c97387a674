// The face tracker's result record, as the tracker lays it out in memory (64-bit, 200 bytes). The
// tracker lives outside the engine and hands the record over by address; the landmark store copies
// what it needs at once, so the tracker may reuse the record as soon as the call returns.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/data/landmark_types.h"

namespace ae {

// Per-face pose record of the tracker; only the head-pose matrix is read.
struct FacePoseRecord {
    uint8_t tracker_private[48];
    float head_pose[16];
};

// A named transform of the tracker; only the matrix is read.
struct FaceTransformRecord {
    uint8_t tracker_private[56];
    float matrix[16];
};

// Per-face set of named transforms.
struct FaceTransformSet {
    uint8_t tracker_private[16];
    std::map<std::string, const FaceTransformRecord*> transforms;
};

struct FaceResult {
    int32_t status;  // 200 for a valid result
    int32_t tracker_private;
    std::vector<FaceBox> face_boxes;
    std::vector<int64_t> face_ids;
    std::vector<std::vector<FacePoint3>> landmarks;
    std::vector<const FacePoseRecord*> poses;
    std::vector<std::vector<std::string>> actions;
    std::vector<const FaceTransformSet*> transform_sets;
    std::vector<std::vector<FacePoint3>> second_points;
    std::vector<std::vector<std::string>> second_strings;
};
static_assert(sizeof(FaceBox) == 20 && sizeof(FacePoint3) == 12, "the tracker's element sizes");
static_assert(sizeof(FaceResult) == 200, "the tracker's record size");

}  // namespace ae
