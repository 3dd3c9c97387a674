// One thread writes ten-face results as fast as it can (clearing the store now and then) while
// another reads them for five seconds. Every result carries a checksum of its own points; a reader
// that ever sees a slot change under it sees a checksum that does not match.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/base/data/landmark.h"
#include "support/tracked_faces.h"

namespace {

using ae::LandMark;
using ae::LandMarkSlot;

constexpr int kFaces = 10;

uint64_t checksum(const ae::FaceLandmarkLists& landmarks, const ae::FacePoseList& poses) {
    uint64_t sum = 1469598103934665603ull;
    auto mix = [&sum](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) sum = (sum ^ bytes[i]) * 1099511628211ull;
    };
    for (const auto& face : landmarks) mix(face.data(), face.size() * sizeof face[0]);
    for (const auto& pose : poses) mix(pose.data(), sizeof pose);
    return sum;
}

TEST(LandMarkStressTest, EveryReadIsOneCompleteResult) {
    LandMark& store = *LandMark::get_instance();
    std::atomic<bool> stop{false};
    std::atomic<int64_t> written{0};

    std::thread writer([&] {
        ae::test::TrackedFaces faces(kFaces, 0, 0.0f);
        for (int64_t n = 1; !stop.load(std::memory_order_relaxed); ++n) {
            for (int f = 0; f < kFaces; ++f) {
                for (auto& point : faces.result.landmarks[f]) point.z = static_cast<float>(n % 100000);
                faces.pose_records[f].head_pose[12] = static_cast<float>(n);
            }
            ae::FacePoseList poses;
            for (const auto* record : faces.result.poses) {
                ae::FaceMatrix44 m;
                std::memcpy(m.data(), record->head_pose, sizeof m);
                poses.push_back(m);
            }
            // The writer's checksum and sequence number travel in the result itself.
            faces.result.face_ids.assign(kFaces, n);
            faces.result.face_ids.back() = static_cast<int64_t>(checksum(faces.result.landmarks, poses));
            store.set_face_data(&faces.result, 0, 0, 0, n);
            written.store(n, std::memory_order_relaxed);
            // Now and then the tracker loses the faces, and the store is cleared under the reader.
            if (n % 64 == 0) store.set_face_data(nullptr, 0, 0, 0, 0);
        }
    });

    int64_t checked = 0, last_seen = 0;
    std::vector<float> dense;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        LandMarkSlot& slot = *store.get_current_face_result();
        if (slot.try_take()) {
            ASSERT_EQ(slot.landmarks.size(), static_cast<size_t>(kFaces));
            ASSERT_EQ(slot.face_ids.size(), static_cast<size_t>(kFaces));
            const int64_t n = slot.face_ids[0];
            for (int f = 0; f + 1 < kFaces; ++f) ASSERT_EQ(slot.face_ids[f], n);
            ASSERT_EQ(slot.time_stamp(), n);
            ASSERT_EQ(static_cast<int64_t>(checksum(slot.landmarks, slot.head_poses)), slot.face_ids.back());
            ASSERT_EQ(slot.head_poses[0][12], static_cast<float>(n));
            ASSERT_GE(n, last_seen) << "older than a result already read";
            last_seen = n;
            ++checked;
            slot.release();
        }
        // The public queries run against the same writer.
        const int count = store.get_face_count();
        ASSERT_TRUE(count == 0 || count == kFaces);
        if (store.get_dense_face_points(dense, kFaces - 1)) {
            ASSERT_EQ(dense.size(), 992u);
        }
    }
    stop.store(true);
    writer.join();
    EXPECT_GT(checked, 0);
    EXPECT_GT(written.load(), 3);
    LandMark::destroy_instance();
}

}  // namespace
