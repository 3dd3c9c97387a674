// Handing a ten-face result from the writer to a reader through the landmark store, against the
// bare baseline of one copy guarded by a mutex on each side.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <mutex>

#include "engine/base/data/landmark.h"

namespace {

// Ten faces of 190 points each; both benchmarks read the last point of the last face, `[kFaces -
// 1][kPoints - 1]`, so the whole landmark copy must have happened.
constexpr int kFaces = 10;
constexpr int kPoints = 190;

// One writer-side result, built once and reused every iteration. Poses live in a deque because
// appending to a deque's end keeps earlier elements in place, so the pointers stored in
// `result.poses` stay valid.
struct TenFaces {
    ae::FaceResult result{};
    std::deque<ae::FacePoseRecord> poses;

    TenFaces() {
        result.status = 200;
        for (int f = 0; f < kFaces; ++f) {
            result.face_ids.push_back(f);
            result.face_boxes.push_back({0, 0, 100, 100, 0});
            std::vector<ae::FacePoint3> face;
            for (int i = 0; i < kPoints; ++i) face.push_back({float(i), float(f), 0});
            result.landmarks.push_back(face);
            result.actions.push_back({"blink", "open_mouth"});
            result.second_points.push_back(std::vector<ae::FacePoint3>(4));
            result.second_strings.push_back({"second"});
            ae::FacePoseRecord& pose = poses.emplace_back();
            std::memset(&pose, 0, sizeof pose);
            // After zeroing, setting elements 0, 5, 10 and 15 makes each 16-float head pose an
            // identity matrix.
            pose.head_pose[0] = pose.head_pose[5] = pose.head_pose[10] = pose.head_pose[15] = 1.0f;
            result.poses.push_back(&pose);
            // A null transform set per face keeps this list at ten entries, like the others.
            result.transform_sets.push_back(nullptr);
        }
    }
};

void BM_LandMarkWriteRead(benchmark::State& state) {
    TenFaces faces;
    ae::LandMark& store = *ae::LandMark::get_instance();
    int64_t time_stamp = 0;
    float sum = 0;
    for (auto _ : state) {
        // The time stamp rises by one per write, so no two writes share a stamp.
        store.set_face_data(&faces.result, 0, 0, 0, ++time_stamp);
        ae::LandMarkSlot& slot = *store.get_current_face_result();
        // The take can fail. Only a slot that was taken is read and then released.
        if (slot.try_take()) {
            // Summing one landmark and one pose value keeps the reads from being optimized away.
            sum += slot.landmarks[kFaces - 1][kPoints - 1].x + slot.head_poses[0][0];
            slot.release();
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_LandMarkWriteRead);

// The same fields copied the same way, under one mutex.
struct GuardedFaces {
    std::mutex mutex;
    int status = 0;
    std::vector<int64_t> face_ids;
    std::vector<ae::FaceBox> face_boxes;
    std::vector<std::vector<std::string>> actions;
    ae::FaceLandmarkLists landmarks;
    ae::FaceLandmarkLists second_points;
    std::vector<std::vector<std::string>> second_strings;
    ae::FacePoseList poses;
};

void BM_MutexGuardedCopy(benchmark::State& state) {
    TenFaces faces;
    GuardedFaces guarded;
    float sum = 0;
    for (auto _ : state) {
        {
            // The write side holds the lock for the whole copy, as a writer handing over a result
            // would.
            std::lock_guard<std::mutex> lock(guarded.mutex);
            guarded.status = faces.result.status;
            guarded.face_ids = faces.result.face_ids;
            guarded.face_boxes = faces.result.face_boxes;
            guarded.actions = faces.result.actions;
            guarded.landmarks = faces.result.landmarks;
            guarded.second_points = faces.result.second_points;
            guarded.second_strings = faces.result.second_strings;
            // Resized to the face count, then each face's 64-byte head pose is copied straight
            // from the record it points to.
            guarded.poses.resize(faces.result.poses.size());
            for (size_t f = 0; f < faces.result.poses.size(); ++f) {
                std::memcpy(guarded.poses[f].data(), faces.result.poses[f]->head_pose, 64);
            }
        }
        {
            // A separate lock for the read, so each round costs two lock and unlock pairs.
            std::lock_guard<std::mutex> lock(guarded.mutex);
            sum += guarded.landmarks[kFaces - 1][kPoints - 1].x + guarded.poses[0][0];
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_MutexGuardedCopy);

}  // namespace
