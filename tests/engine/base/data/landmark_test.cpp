/*
 * Exercises the LandMark singleton store. set_face_data deep-copies a tracker result into one of
 * three rotating slots, and readers take and release those slots. Clearing, pausing, frame-cache
 * mode and face-position mapping each change what the public queries answer. Results come from
 * TrackedFaces, where landmark i of face f lies at (base + f + i, base + 2i) and the pose's m[12]
 * is base + f; most expected numbers follow from that. The singleton is destroyed after each test,
 * so every test starts from an empty store.
 */
#include "engine/base/data/landmark.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/log/log.h"
#include "support/test_support.h"
#include "support/tracked_faces.h"

namespace {

using ae::LandMark;
using ae::LandMarkSlot;
using ae::test::TrackedFaces;

class LandMarkTest : public ::testing::Test {
protected:
    void SetUp() override { register_defalut_log_module(); }
    // Without this, slots, pause state and cache mode would carry over into the next test through
    // the singleton.
    void TearDown() override { LandMark::destroy_instance(); }

    // This is bound when the fixture is constructed, which happens before SetUp runs.
    LandMark& store = *LandMark::get_instance();

    // The three middle arguments are always zero, so only the result and the time stamp vary
    // between calls.
    void put(const TrackedFaces& faces, int64_t time_stamp = 0) {
        store.set_face_data(&faces.result, 0, 0, 0, time_stamp);
    }
};

// No result has been written, so the queries answer false, 0 or -1, and the output vector keeps
// its prior content. Validity of face 0 is expected to be true even here.
TEST_F(LandMarkTest, EmptyStoreGivesNeutralAnswers) {
    std::vector<float> out = {1.0f};
    EXPECT_EQ(store.get_face_count(), 0);
    EXPECT_FALSE(store.has_face());
    EXPECT_TRUE(store.is_face_valid(0));
    EXPECT_FALSE(store.get_dense_face_points(out, 0));
    EXPECT_FALSE(store.get_head_pose_angles(out, 0));
    store.get_normalized_face_points(out, 0);
    EXPECT_EQ(out, std::vector<float>({1.0f}));
    EXPECT_EQ(store.map_face_index(0), -1);
}

// Four writes: the first three each land in a different slot, and the fourth comes back to the
// first. Each slot reads COMPLETE once it has been written.
TEST_F(LandMarkTest, ResultsRotateThroughThreeSlots) {
    std::vector<LandMarkSlot*> read_slots;
    for (int n = 0; n < 4; ++n) {
        TrackedFaces faces(n + 1, 0, 10.0f);
        put(faces);
        read_slots.push_back(store.get_current_face_result());
        EXPECT_EQ(store.get_face_count(), n + 1);
        EXPECT_EQ(read_slots.back()->state(), LandMarkSlot::COMPLETE);
    }
    EXPECT_NE(read_slots[0], read_slots[1]);
    EXPECT_NE(read_slots[1], read_slots[2]);
    EXPECT_NE(read_slots[0], read_slots[2]);
    EXPECT_EQ(read_slots[3], read_slots[0]);
}

// The store keeps its own copy: the tracker may reuse or free its record once the call returns.
TEST_F(LandMarkTest, StoresADeepCopy) {
    auto faces = std::make_unique<TrackedFaces>(2, 5, 10.0f);
    faces->add_transform(1, "head", 3.0f);
    const float width = 720.0f, height = 1280.0f;
    store.set_frame_size(&width, &height);
    put(*faces, 77);
    // The source record is freed before any read, so every value checked must come from the
    // store's own copy. For example, landmarks[1][3].x = 10 + 1 + 3 = 14 and head_poses[1][12] =
    // 10 + 1 = 11.
    faces.reset();

    LandMarkSlot& slot = *store.get_current_face_result();
    ASSERT_TRUE(slot.try_take());
    EXPECT_EQ(slot.time_stamp(), 77);
    EXPECT_EQ(slot.status, 200);
    EXPECT_EQ(slot.face_ids, std::vector<int64_t>({5, 6}));
    ASSERT_EQ(slot.landmarks.size(), 2u);
    EXPECT_FLOAT_EQ(slot.landmarks[1][3].x, 14.0f);
    EXPECT_EQ(slot.action_lists[0], std::vector<std::string>({"blink"}));
    EXPECT_EQ(slot.second_string_lists[1], std::vector<std::string>({"second"}));
    EXPECT_FLOAT_EQ(slot.second_point_lists[0][0].z, 3.0f);
    EXPECT_FLOAT_EQ(slot.head_poses[1][12], 11.0f);
    EXPECT_FLOAT_EQ(slot.head_poses[1][15], 1.0f);
    EXPECT_FLOAT_EQ(slot.named_transforms[1].at("head")[7], 3.0f);
    EXPECT_FLOAT_EQ(slot.frame_width, 720.0f);
    // A taken slot is not reported as consumed, and releasing it returns it to COMPLETE rather
    // than emptying it.
    EXPECT_FALSE(slot.consumed());
    slot.release();
    EXPECT_EQ(slot.state(), LandMarkSlot::COMPLETE);
}

// A slot written again keeps the pose of a face without a pose record and the transforms the new
// result does not name.
TEST_F(LandMarkTest, RewrittenSlotKeepsWhatTheNewResultLacks) {
    // first lands in some slot, and the two writes of other fill the remaining two. again comes
    // back to the first slot, as the ASSERT checks. Because its pose is null, m[12] keeps 10 from
    // first. Transform a becomes 5, b keeps 2, and the landmarks take the new base of 30.
    TrackedFaces first(1, 1, 10.0f);
    first.add_transform(0, "a", 1.0f);
    first.add_transform(0, "b", 2.0f);
    put(first);
    LandMarkSlot* slot = store.get_current_face_result();
    TrackedFaces other(1, 1, 20.0f);
    put(other);
    put(other);
    TrackedFaces again(1, 1, 30.0f);
    again.result.poses[0] = nullptr;
    again.add_transform(0, "a", 5.0f);
    put(again);
    ASSERT_EQ(store.get_current_face_result(), slot);
    ASSERT_TRUE(slot->try_take());
    EXPECT_FLOAT_EQ(slot->head_poses[0][12], 10.0f);
    EXPECT_FLOAT_EQ(slot->named_transforms[0].at("a")[0], 5.0f);
    EXPECT_FLOAT_EQ(slot->named_transforms[0].at("b")[0], 2.0f);
    EXPECT_FLOAT_EQ(slot->landmarks[0][0].x, 30.0f);
    slot->release();
}

// A writer never touches a slot a reader holds: it moves on to the next one, and a clear that comes
// meanwhile empties the slot only when the reader lets it go.
TEST_F(LandMarkTest, WriterSkipsTheSlotAReaderHolds) {
    TrackedFaces one(1, 1, 10.0f);
    put(one);
    LandMarkSlot* held = store.get_current_face_result();
    // While the reader holds this slot, five writes of three faces all go elsewhere. The count
    // reads 3 each time, and the held slot still has its one face at x 10.
    ASSERT_TRUE(held->try_take());
    TrackedFaces three(3, 1, 20.0f);
    for (int n = 0; n < 5; ++n) {
        put(three);
        EXPECT_NE(store.get_current_face_result(), held) << n;
        EXPECT_EQ(store.get_face_count(), 3) << n;
    }
    EXPECT_EQ(held->state(), LandMarkSlot::TAKEN);
    EXPECT_EQ(held->landmarks.size(), 1u);
    EXPECT_FLOAT_EQ(held->landmarks[0][0].x, 10.0f);

    // A clear while the slot is held marks it TAKEN_CLEARED rather than emptying it. try_claim
    // then refuses it, and only release leaves it EMPTY.
    store.set_face_data(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(held->state(), LandMarkSlot::TAKEN_CLEARED);
    EXPECT_FALSE(held->try_claim());
    held->release();
    EXPECT_EQ(held->state(), LandMarkSlot::EMPTY);
}

TEST_F(LandMarkTest, NullResultClearsUnlessPaused) {
    TrackedFaces faces(2, 1, 10.0f);
    put(faces);
    put(faces);
    // A null result clears the store when it is running.
    store.set_face_data(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(store.get_face_count(), 0);
    EXPECT_FALSE(store.has_face());

    put(faces);
    ae::test::LogCapture capture;
    // Pausing logs its state as 1. While paused, both the null clear and the five-face write are
    // ignored, so the count stays at 2 until the store runs again.
    store.set_data_update_state(LandMark::PAUSE);
    EXPECT_TRUE(capture.contains("(landmark:"));
    EXPECT_TRUE(capture.contains("landmark debug: update state 1\n"));
    store.set_face_data(nullptr, 0, 0, 0, 0);
    TrackedFaces more(5, 1, 10.0f);
    put(more);
    EXPECT_EQ(store.get_face_count(), 2);
    store.set_data_update_state(LandMark::RUNNING);
    put(more);
    EXPECT_EQ(store.get_face_count(), 5);
}

TEST_F(LandMarkTest, FrameCacheModeReadsTheSlotOfTheRenderedFrame) {
    TrackedFaces one(1, 1, 10.0f), two(2, 1, 10.0f);
    put(one, 100);
    put(two, 200);
    ae::test::LogCapture capture;
    // The exact log lines for turning the mode on and off are checked.
    store.set_frame_cache_mode(1);
    EXPECT_TRUE(capture.contains("landmark debug:1 帧缓存策略生效\n"));
    const struct {
        int64_t frame;
        int faces;
    } cases[] = {{100, 1}, {200, 2}, {300, 0}};
    // In this mode, the queries read the slot whose time stamp equals the current frame. Frame 300
    // matches no slot and reads 0 faces.
    for (const auto& c : cases) {
        store.set_current_time_stamp(c.frame);
        EXPECT_EQ(store.get_face_count(), c.faces) << c.frame;
        EXPECT_EQ(store.has_face(), c.faces > 0) << c.frame;
    }
    // Paused, the store answers from the newest slot whatever the frame.
    store.set_data_update_state(LandMark::PAUSE);
    EXPECT_EQ(store.get_face_count(), 2);
    store.set_data_update_state(LandMark::RUNNING);
    store.set_frame_cache_mode(0);
    EXPECT_TRUE(capture.contains("landmark debug:0 帧缓存策略关闭\n"));
    // With the mode off, the queries read the newest slot again.
    EXPECT_EQ(store.get_face_count(), 2);
}

TEST_F(LandMarkTest, FaceValidityAndPresence) {
    TrackedFaces faces(2, 1, 10.0f);
    // Face 1 has no landmarks, so it is invalid. Index 2 is past the end and -1 is negative, so
    // both are invalid too.
    faces.result.landmarks[1].clear();
    put(faces);
    EXPECT_TRUE(store.has_face());
    const struct {
        int face;
        bool valid;
    } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) EXPECT_EQ(store.is_face_valid(c.face), c.valid) << c.face;

    // A status of 404 makes the whole result count as having no face, even though face 0 still has
    // landmarks.
    faces.result.status = 404;
    put(faces);
    EXPECT_FALSE(store.has_face());
    EXPECT_FALSE(store.is_face_valid(0));
}

// Geometry uses the frame size that came with the result, not one announced later.
TEST_F(LandMarkTest, GeometryUsesTheFrameSizeOfTheResult) {
    const float width = 720.0f, height = 1280.0f;
    // The store takes 720x1280 before the write, and that size travels with the result. The later
    // 100x100 is not applied to it.
    store.set_frame_size(&width, &height);
    TrackedFaces faces(1, 1, 360.0f);
    put(faces);
    const float other = 100.0f;
    store.set_frame_size(&other, &other);
    std::vector<float> subset, dense, angles;
    store.get_normalized_face_points(subset, 0);
    ASSERT_EQ(subset.size(), 102u);
    // Landmark 0 lies at (360, 360), so its normalized x is 360 / 720 = 0.5 and y is 360 / 1280.
    // An identity pose gives three zero angles.
    EXPECT_FLOAT_EQ(subset[0], 0.5f);
    EXPECT_FLOAT_EQ(subset[1], 360.0f / 1280.0f);
    ASSERT_TRUE(store.get_dense_face_points(dense, 0));
    EXPECT_FLOAT_EQ(dense[0], 0.5f);
    ASSERT_TRUE(store.get_head_pose_angles(angles, 0));
    EXPECT_EQ(angles, std::vector<float>({0.0f, 0.0f, 0.0f}));
}

TEST_F(LandMarkTest, FacesKeepTheirPositionsWhileTracked) {
    const struct {
        std::vector<int64_t> ids;
        int position;
        int answer;
    } steps[] = {
        {{7, 9}, 0, 0},      // 7 takes position 0
        {{9, 7}, 0, 1},      // reordered: position 0 still follows 7
        {{9, 7}, 1, 0},      // and position 1 follows 9
        {{9}, 0, -2},        // 7 vanished
        {{9}, 0, -1},        // and its position is free again
        {{9, 11}, 0, 1},     // a new face takes it
        {{9, 11}, 5, 0},     // outside the table
    };
    // Each step sets only the id order. A position stays with the id that first took it and maps
    // to that id's current index. Position 0 follows 7 to index 1 after reordering. When 7
    // disappears, the answer is -2 on that result and -1 on the next, once the position is free. A
    // new id 11 then takes the position, and a position outside the table answers 0.
    for (const auto& step : steps) {
        TrackedFaces faces(static_cast<int>(step.ids.size()), 0, 10.0f);
        faces.result.face_ids = step.ids;
        put(faces);
        EXPECT_EQ(store.map_face_index(step.position), step.answer) << step.ids.size() << "/" << step.position;
    }
}

}  // namespace
