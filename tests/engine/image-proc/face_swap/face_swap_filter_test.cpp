/*
 * Tests the face swap filter over synthetic faces. SetUp writes a swap mask into a temporary
 * folder and points the resource paths there; swap() then creates a fresh filter on the render
 * thread, runs it for one frame over the current faces and records how many faces took part. The
 * tests check that fewer than two faces leave the frame unchanged, that two faces trade skins and
 * fade towards the outline, that faces take the next face's skin with at most four taking part,
 * that faces whose points cannot be read drop out, and that a missing mask is logged once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/assets/resource_paths.h"
#include "engine/base/data/landmark.h"
#include "engine/image-proc/face_swap/face_swap_filter.h"
#include "face_frame_fixture.h"
#include "face_swap_mask.h"
#include "support/test_support.h"
#include "support/tracked_faces.h"

namespace {

using ae::FaceSwapFilter;
using ae::test::Rgba;
using ae::test::SyntheticFaces;
using ae::test::SyntheticFaceSpec;

class FaceSwapTest : public ae::test::FaceFrameTest {
protected:
    void SetUp() override {
        FaceFrameTest::SetUp();
        // The mask and base path are in place before any filter is created, since swap() requires
        // has_mask().
        ae::test::write_face_swap_mask(case_folder.path());
        ae::ResourcePaths::get_instance()->set_base_path(case_folder.path());
    }

    // One frame of a fresh filter over the current faces.
    std::vector<uint8_t> swap() {
        std::vector<uint8_t> pixels;
        on_gl([&] {
            FaceSwapFilter* filter = FaceSwapFilter::create();
            ASSERT_NE(filter, nullptr);
            ASSERT_TRUE(filter->has_mask());
            pixels = run(*filter);
            // Read after the frame has run and before release.
            faces_taking_part = filter->face_count();
            filter->release();
        });
        return pixels;
    }

    // Samples at the face's centre, the nose tip in these tests.
    Rgba at_nose(const std::vector<uint8_t>& pixels, const SyntheticFaceSpec& spec) const {
        return pixel(pixels, spec.centre_x, spec.centre_y);
    }

    ae::test::TempDir case_folder;
    // Stays -1 until swap() has run.
    int faces_taking_part = -1;
};

// How far `out` has gone from `from` towards `to`, on the channel where the two differ most.
float share_of(Rgba out, Rgba from, Rgba to) {
    const int channels[3][3] = {{out.r, from.r, to.r}, {out.g, from.g, to.g}, {out.b, from.b, to.b}};
    // The channel with the largest gap between from and to is used; for example out 150, from 100,
    // to 200 gives 0.5.
    int best = 0;
    for (int c = 1; c < 3; ++c) {
        if (std::abs(channels[c][2] - channels[c][1]) > std::abs(channels[best][2] - channels[best][1])) best = c;
    }
    return static_cast<float>(channels[best][0] - channels[best][1]) /
           static_cast<float>(channels[best][2] - channels[best][1]);
}

TEST_F(FaceSwapTest, NoFaceOrOneFaceGivesTheFrameExactly) {
    for (int count : {0, 1}) {
        show_faces(count);
        const std::vector<uint8_t> pixels = swap();
        EXPECT_EQ(pixels, image.pixels) << count << " faces";
        // A single face has no partner, so it takes no part.
        EXPECT_EQ(faces_taking_part, 0);
    }
}

TEST_F(FaceSwapTest, TwoFacesShowEachOthersSkinFadingTowardsTheOutline) {
    SyntheticFaces faces(kWidth, kHeight);
    for (const SyntheticFaceSpec& spec : ae::test::spread_faces(2, kWidth, kHeight)) ASSERT_TRUE(faces.add_face(spec));
    show(faces);
    const std::vector<uint8_t> pixels = swap();
    EXPECT_EQ(faces_taking_part, 2);
    const SyntheticFaceSpec& a = faces.spec(0);
    const SyntheticFaceSpec& b = faces.spec(1);
    EXPECT_TRUE(ae::test::near(at_nose(pixels, a), b.skin, 3));
    EXPECT_TRUE(ae::test::near(at_nose(pixels, b), a.skin, 3));
    // From A's nose tip towards its jaw (landmark 3, over the cheek) B's share falls to 0.
    const ae::FacePoint3 jaw = faces.landmarks(0)[3];
    float previous = 1.0f;
    // B's share may rise by at most 0.02 from one step to the next and must be below 0.5 at 95
    // percent of the way to the jaw.
    for (float t : {0.0f, 0.5f, 0.8f, 0.95f}) {
        const float x = a.centre_x + t * (jaw.x - a.centre_x);
        const float y = a.centre_y + t * (jaw.y - a.centre_y);
        const float share = share_of(pixel(pixels, x, y), a.skin, b.skin);
        EXPECT_LE(share, previous + 0.02f) << "at " << t;
        previous = share;
    }
    EXPECT_LT(previous, 0.5f);
    // Away from the faces the frame is untouched.
    EXPECT_EQ(pixel(pixels, 1, 1), image.at(1, 1));
    EXPECT_EQ(pixel(pixels, kWidth - 2, kHeight - 2), image.at(kWidth - 2, kHeight - 2));
}

TEST_F(FaceSwapTest, EachFaceShowsTheNextAndOnlyFourTakePart) {
    struct Case {
        int faces;
        std::vector<int> shown;  // the skin shown at each face's nose tip
    };
    // Each face shows the next face's skin, the last of the first four showing face 0's; with five
    // faces the fifth keeps its own.
    const Case cases[] = {{3, {1, 2, 0}}, {4, {1, 2, 3, 0}}, {5, {1, 2, 3, 0, 4}}};
    for (const Case& c : cases) {
        SyntheticFaces faces(kWidth, kHeight);
        for (const SyntheticFaceSpec& spec : ae::test::spread_faces(c.faces, kWidth, kHeight)) {
            ASSERT_TRUE(faces.add_face(spec));
        }
        show(faces);
        const std::vector<uint8_t> pixels = swap();
        EXPECT_EQ(faces_taking_part, std::min(c.faces, 4));
        for (int face = 0; face < c.faces; ++face) {
            EXPECT_TRUE(ae::test::near(at_nose(pixels, faces.spec(face)), faces.spec(c.shown[face]).skin, 3))
                << c.faces << " faces, face " << face;
        }
        if (c.faces == 5) {
            // The fifth face's whole area is the frame's.
            float left = kWidth, right = 0, top = kHeight, bottom = 0;
            for (const ae::FacePoint3& p : faces.landmarks(4)) {
                left = std::min(left, p.x), right = std::max(right, p.x);
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
            }
            for (int row = static_cast<int>(top); row <= static_cast<int>(bottom); ++row) {
                for (int column = static_cast<int>(left); column <= static_cast<int>(right); ++column) {
                    ASSERT_EQ(pixel(pixels, column, row), image.at(column, row)) << column << ", " << row;
                }
            }
        }
    }
}

// A face whose points cannot be read this frame (a tracker record too short for the 51 points)
// takes no part, rather than being drawn with another face's or an old frame's points.
TEST_F(FaceSwapTest, OnlyFacesWhosePointsWereReadThisFrameTakePart) {
    struct Case {
        int faces;
        int unreadable;
        int taking_part;
    };
    // With two faces and one unreadable the other has no partner, so none take part; with three,
    // faces 0 and 2 swap around the unreadable face 1.
    const Case cases[] = {{2, 1, 0}, {3, 1, 2}};
    for (const Case& c : cases) {
        SyntheticFaces faces(kWidth, kHeight);
        for (const SyntheticFaceSpec& spec : ae::test::spread_faces(c.faces, kWidth, kHeight)) {
            ASSERT_TRUE(faces.add_face(spec));
        }
        image = faces.draw();
        ae::test::TrackedFaces tracked;
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int face = 0; face < c.faces; ++face) {
            std::vector<ae::FacePoint3> points = faces.landmarks(face);
            // Cutting the record to 100 points leaves it too short for the points the filter
            // reads.
            if (face == c.unreadable) points.resize(100);
            tracked.add_face(face + 1, points, identity, {0, 0, 10, 10, 0});
        }
        const float width = kWidth, height = kHeight;
        // The store is fed directly rather than through SyntheticFaces::feed, so one face's record
        // can be cut short.
        ae::LandMark::get_instance()->set_frame_size(&width, &height);
        ae::LandMark::get_instance()->set_face_data(&tracked.result, 0, 0, 0, ++time_stamp);
        const std::vector<uint8_t> pixels = swap();
        EXPECT_EQ(faces_taking_part, c.taking_part) << c.faces << " faces";
        if (c.taking_part == 0) {
            EXPECT_EQ(pixels, image.pixels);
        } else {
            // The first and the last face swap; the unreadable one keeps its own face.
            EXPECT_TRUE(ae::test::near(at_nose(pixels, faces.spec(0)), faces.spec(2).skin, 3));
            EXPECT_TRUE(ae::test::near(at_nose(pixels, faces.spec(2)), faces.spec(0).skin, 3));
            EXPECT_EQ(at_nose(pixels, faces.spec(1)), image.at(static_cast<int>(faces.spec(1).centre_x),
                                                               static_cast<int>(faces.spec(1).centre_y)));
        }
    }
}

TEST_F(FaceSwapTest, WithoutAMaskFacesAreNotPastedAndTheMissingMaskIsLogged) {
    ae::test::TempDir empty_case;
    // An empty folder holds no mask.
    ae::ResourcePaths::get_instance()->set_base_path(empty_case.path());
    show_faces(2);
    ae::test::LogCapture log;
    std::vector<uint8_t> pixels;
    on_gl([&] {
        FaceSwapFilter* filter = FaceSwapFilter::create();
        ASSERT_NE(filter, nullptr);
        EXPECT_FALSE(filter->has_mask());
        pixels = run(*filter);
        // Two frames but one log line: the missing mask is reported once, not on every frame.
        pixels = run(*filter);
        filter->release();
    });
    EXPECT_EQ(pixels, image.pixels);
    EXPECT_EQ(log.matching("faceswap_mask.png").size(), 1u);
}

}  // namespace
