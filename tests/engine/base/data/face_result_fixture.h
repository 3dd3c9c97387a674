// Tracker results made by the tests, with the records the result points to kept alive beside it.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/base/data/face_result.h"

namespace ae::test {

struct TrackedFaces {
    FaceResult result{};
    std::deque<FacePoseRecord> pose_records;
    std::deque<FaceTransformRecord> transform_records;
    std::deque<FaceTransformSet> transform_sets;

    TrackedFaces(const TrackedFaces&) = delete;
    TrackedFaces& operator=(const TrackedFaces&) = delete;

    // `count` faces of `points` landmarks with ids first_id, first_id + 1, ...; landmark i of face f
    // at (base + f + i, base + 2 * i, 0) and a head pose whose m[12] is base + f.
    TrackedFaces(int count, int64_t first_id, float base, size_t points = 190) {
        result.status = 200;
        for (int f = 0; f < count; ++f) {
            result.face_ids.push_back(first_id + f);
            result.face_boxes.push_back({base, base, 10.0f, 10.0f, 0.0f});
            std::vector<FacePoint3> face;
            for (size_t i = 0; i < points; ++i) face.push_back({base + f + i, base + 2.0f * i, 0.0f});
            result.landmarks.push_back(face);
            result.actions.push_back({"blink"});
            result.second_points.push_back({{1.0f, 2.0f, 3.0f}});
            result.second_strings.push_back({"second"});
            FacePoseRecord& pose = pose_records.emplace_back();
            std::memset(&pose, 0xAB, sizeof pose);
            const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, base + f, 0, 0, 1};
            std::memcpy(pose.head_pose, identity, sizeof identity);
            result.poses.push_back(&pose);
            result.transform_sets.push_back(nullptr);
        }
    }

    // Gives face `face` a named transform whose matrix is all `value`.
    void add_transform(int face, const std::string& name, float value) {
        if (!result.transform_sets[face]) result.transform_sets[face] = &transform_sets.emplace_back();
        FaceTransformRecord& record = transform_records.emplace_back();
        for (float& m : record.matrix) m = value;
        const_cast<FaceTransformSet*>(result.transform_sets[face])->transforms[name] = &record;
    }
};

}  // namespace ae::test
