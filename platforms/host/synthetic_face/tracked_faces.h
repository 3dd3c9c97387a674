// Tracker results made up for the tests and the demo, with the records the result points to kept alive beside it.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/data/face_result.h"

namespace ae::synthetic {

struct TrackedFaces {
    FaceResult result{};
    std::deque<FacePoseRecord> pose_records;
    std::deque<FaceTransformRecord> transform_records;
    std::deque<FaceTransformSet> transform_sets;

    TrackedFaces(const TrackedFaces&) = delete;
    TrackedFaces& operator=(const TrackedFaces&) = delete;

    // A valid result (status 200) without faces yet.
    TrackedFaces() { result.status = 200; }

    // `count` faces of `points` landmarks with ids first_id, first_id + 1, ...; landmark i of face f
    // at (base + f + i, base + 2 * i, 0) and a head pose whose m[12] is base + f.
    TrackedFaces(int count, int64_t first_id, float base, size_t points = 190) : TrackedFaces() {
        for (int f = 0; f < count; ++f) {
            std::vector<FacePoint3> face;
            for (size_t i = 0; i < points; ++i) face.push_back({base + f + i, base + 2.0f * i, 0.0f});
            const float pose[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, base + f, 0, 0, 1};
            add_face(first_id + f, std::move(face), pose, {base, base, 10.0f, 10.0f, 0.0f});
            result.actions.back() = {"blink"};
            result.second_points.back() = {{1.0f, 2.0f, 3.0f}};
            result.second_strings.back() = {"second"};
        }
    }

    // Appends a face with the given head-pose matrix (memory order) and no actions, transforms or
    // second lists. The tracker's private bytes of its pose record hold a pattern of their own,
    // which the store must not read.
    void add_face(int64_t id, std::vector<FacePoint3> points, const float (&head_pose)[16], const FaceBox& box) {
        result.face_ids.push_back(id);
        result.face_boxes.push_back(box);
        result.landmarks.push_back(std::move(points));
        result.actions.emplace_back();
        result.second_points.emplace_back();
        result.second_strings.emplace_back();
        FacePoseRecord& pose = pose_records.emplace_back();
        std::memset(&pose, 0xAB, sizeof pose);
        std::memcpy(pose.head_pose, head_pose, sizeof head_pose);
        result.poses.push_back(&pose);
        result.transform_sets.push_back(nullptr);
    }

    // Gives face `face` a named transform whose matrix is all `value`.
    void add_transform(int face, const std::string& name, float value) {
        if (!result.transform_sets[face]) result.transform_sets[face] = &transform_sets.emplace_back();
        FaceTransformRecord& record = transform_records.emplace_back();
        for (float& m : record.matrix) m = value;
        const_cast<FaceTransformSet*>(result.transform_sets[face])->transforms[name] = &record;
    }
};

}  // namespace ae::synthetic
