/*
 * Checks the synthetic face generator against the LandMark store. Faces described by specs are
 * added, fed into the store with a time stamp and drawn into an RGBA image. The store's subset and
 * dense points, ids, status, time stamp and head pose angles are then read back and compared with
 * the drawing and the specs. Specs a tracker could not give are refused, and spread_faces lays out
 * at most ten faces. The store is one process-wide instance, so each test feeds it before reading
 * from it.
 */
#include "support/synthetic_face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/data/landmark.h"

namespace {

using ae::LandMark;
using ae::test::Rgba;
using ae::test::SyntheticFaces;
using ae::test::SyntheticFaceSpec;
namespace colours = ae::test::synthetic_colours;

// One group of landmarks checked together: name labels failure messages, points are point numbers
// into an interleaved x,y vector, and colour turns the face's skin into the colour expected under
// those points.
struct Role {
    const char* name;
    std::vector<int> points;
    Rgba (*colour)(Rgba skin);
};

// Skin and lips follow the face's own skin, while eye whites, pupils and brows use fixed colours
// whatever the skin.
Rgba skin(Rgba skin) { return skin; }
Rgba lips(Rgba skin) { return colours::lips_of(skin); }
Rgba eye(Rgba) { return colours::kEyeWhite; }
Rgba pupil(Rgba) { return colours::kPupil; }
Rgba brow(Rgba) { return colours::kBrow; }

// Inclusive range, so span(25, 29) gives the five numbers 25 to 29; first past last gives an empty
// list.
std::vector<int> span(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Point n sits at entries 2n and 2n+1 as fractions of the frame; point 30, for example, reads
// entries 60 and 61, and the pixel sampled there must equal the role's colour for this face's
// skin.
void expect_roles(const ae::test::RgbaImage& image, const std::vector<float>& points, const std::vector<Role>& roles,
                  Rgba face_skin, const std::string& what) {
    for (const Role& role : roles) {
        for (int n : role.points) {
            // Stops the test instead of reading past the end when a role names more points than
            // the store returned.
            ASSERT_LT(2 * n + 1, static_cast<int>(points.size())) << what;
            EXPECT_EQ(image.at_fraction(points[2 * n], points[2 * n + 1]), role.colour(face_skin))
                << what << " " << role.name << " point " << n;
        }
    }
}

// The frame is taller than wide and the faces sit off its middle, so swapped axes or rows counted
// from the other end would put the points on other features or on the background.
TEST(SyntheticFaceTest, StorePointsOfAFedFaceLandOnTheDrawnFeatures) {
    SyntheticFaces faces(720, 1280);
    const SyntheticFaceSpec specs[] = {{220.0f, 400.0f, 300.0f, 3, 0, 0, 0, colours::skin(0)},
                                       {540.0f, 900.0f, 260.0f, 8, 0, 0, 0, colours::skin(2)}};
    for (const SyntheticFaceSpec& spec : specs) ASSERT_TRUE(faces.add_face(spec));
    LandMark& store = *LandMark::get_instance();
    // 33 becomes the result's time stamp, as the five-face test checks with 5.
    faces.feed(store, 33);
    const ae::test::RgbaImage image = faces.draw();
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 1280);
    // The top left corner lies outside both faces, so it keeps the default style's background.
    EXPECT_EQ(image.at(0, 0), ae::test::SyntheticImageStyle{}.background);

    // Point 30 lies between the brows and must show skin, so it is split off from both brow spans.
    const std::vector<Role> subset_roles = {
        {"contour", span(0, 24), skin},     {"brows", join(span(25, 29), span(31, 35)), brow},
        {"between brows", {30}, skin},      {"eye corners", {36, 37}, eye},
        {"nose", span(38, 50), skin},
    };
    // Dense points 0 to 189 are the landmarks themselves at a front pose; 453 and 454 the eye centres.
    const std::vector<Role> dense_roles = {
        {"contour", join(span(0, 12), span(72, 83)), skin},
        {"eyes", join(join(span(13, 20), span(88, 95)), join(span(30, 37), span(98, 105))), eye},
        {"eye centres", {453, 454}, pupil},
        {"brows", join(join(span(22, 29), {84, 85}), join(span(39, 46), {86, 87})), brow},
        {"nose", join(span(47, 57), span(108, 115)), skin},
        {"lips", join(span(58, 71), span(116, 125)), lips},
    };
    for (int face = 0; face < 2; ++face) {
        std::vector<float> subset, dense;
        store.get_normalized_face_points(subset, face);
        // 51 subset points, two floats each.
        ASSERT_EQ(subset.size(), 102u) << face;
        // Dense points come back only behind a success flag, so a face without them fails here
        // before any sampling.
        ASSERT_TRUE(store.get_dense_face_points(dense, face)) << face;
        expect_roles(image, subset, subset_roles, specs[face].skin, "subset of face " + std::to_string(face));
        expect_roles(image, dense, dense_roles, specs[face].skin, "dense of face " + std::to_string(face));
    }
}

TEST(SyntheticFaceTest, FiveFacesKeepTheirOrderAndIds) {
    const int width = 1280, height = 720;
    std::vector<SyntheticFaceSpec> specs = ae::test::spread_faces(5, width, height);
    ASSERT_EQ(specs.size(), 5u);
    // The ids are unsorted, so any reordering by the store would show in face_ids.
    const std::vector<int64_t> ids = {42, 7, 19, 3, 11};
    SyntheticFaces faces(width, height);
    for (size_t f = 0; f < specs.size(); ++f) {
        specs[f].id = ids[f];
        ASSERT_TRUE(faces.add_face(specs[f]));
    }
    LandMark& store = *LandMark::get_instance();
    faces.feed(store, 5);
    const ae::test::RgbaImage image = faces.draw();

    ASSERT_EQ(store.get_face_count(), 5);
    // The slot's fields are read only while try_take holds it; release hands it back before the
    // per-face checks.
    ae::LandMarkSlot& slot = *store.get_current_face_result();
    ASSERT_TRUE(slot.try_take());
    EXPECT_EQ(slot.face_ids, ids);
    EXPECT_EQ(slot.status, 200);
    EXPECT_EQ(slot.time_stamp(), 5);
    slot.release();
    for (int f = 0; f < 5; ++f) {
        EXPECT_TRUE(store.is_face_valid(f)) << f;
        // The generator's own pixel landmarks must all stay inside the frame for each of the five
        // cells.
        for (const ae::FacePoint3& p : faces.landmarks(f)) {
            ASSERT_TRUE(p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) << "face " << f << " leaves the frame";
        }
        // Subset point 50 is the nose tip, the centre of the face's square.
        std::vector<float> subset;
        store.get_normalized_face_points(subset, f);
        ASSERT_EQ(subset.size(), 102u) << f;
        // Entries 100 and 101 are point 50's x and y; a centre at x 640 in this 1280-wide frame
        // would give 0.5.
        EXPECT_NEAR(subset[100], specs[f].centre_x / width, 1e-5) << f;
        EXPECT_NEAR(subset[101], specs[f].centre_y / height, 1e-5) << f;
        EXPECT_EQ(image.at_fraction(subset[100], subset[101]), colours::skin(f)) << f;
    }
}

// All the poses ride in one result, one face each; the first keeps the default front pose.
TEST(SyntheticFaceTest, StoreReadsBackTheGivenPose) {
    // Listed as yaw, pitch, roll, while the store returns pitch, yaw, roll.
    const struct {
        float yaw, pitch, roll;
    } poses[] = {{0, 0, 0},     {30, 0, 0},      {-30, 0, 0},     {0, 20, 0},         {0, -20, 0},
                 {0, 0, 45},    {25, -15, -30},  {-10, 12, 170},  {45, 30, -120},     {-60, -25, 90}};
    const int width = 1280, height = 720;
    const std::vector<SyntheticFaceSpec> cells = ae::test::spread_faces(10, width, height);
    SyntheticFaces faces(width, height);
    for (size_t f = 0; f < std::size(poses); ++f) {
        SyntheticFaceSpec spec = cells[f];
        // Faces after the first take their pose from the table; face 0 keeps the spec's default.
        if (f > 0) spec.yaw = poses[f].yaw, spec.pitch = poses[f].pitch, spec.roll = poses[f].roll;
        ASSERT_TRUE(faces.add_face(spec)) << f;
    }
    LandMark& store = *LandMark::get_instance();
    faces.feed(store, 1);
    for (int f = 0; f < static_cast<int>(std::size(poses)); ++f) {
        std::vector<float> angles;
        ASSERT_TRUE(store.get_head_pose_angles(angles, f)) << f;
        ASSERT_EQ(angles.size(), 3u);
        EXPECT_NEAR(angles[0], poses[f].pitch, 0.1) << "pitch of face " << f;
        EXPECT_NEAR(angles[1], poses[f].yaw, 0.1) << "yaw of face " << f;
        EXPECT_NEAR(angles[2], poses[f].roll, 0.1) << "roll of face " << f;
        // A pose a head can have: the matrix turns without stretching.
        const float* m = faces.result().poses[f]->head_pose;
        // Taking the first three floats of each run of four as one axis, each axis must have dot
        // product 1 with itself and 0 with each other axis, to within 1e-5.
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                const float dot = m[4 * a] * m[4 * b] + m[4 * a + 1] * m[4 * b + 1] + m[4 * a + 2] * m[4 * b + 2];
                EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5) << f << ": columns " << a << ", " << b;
            }
        }
    }
}

TEST(SyntheticFaceTest, RefusesFacesNoTrackerGives) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case is a spec the generator must refuse: zero or negative size, a centre that is not a
    // number, a yaw of 90, or a pitch too large for its yaw.
    const struct {
        const char* name;
        SyntheticFaceSpec spec;
    } cases[] = {
        {"no size", {100, 100, 0}},
        {"negative size", {100, 100, -5}},
        {"centre not a number", {nan, 100, 50}},
        {"yaw of 90", {100, 100, 50, 1, 90}},
        {"pitch past what the yaw allows", {100, 100, 50, 1, 50, 60}},
    };
    SyntheticFaces faces(320, 240);
    for (const auto& c : cases) EXPECT_FALSE(faces.add_face(c.spec)) << c.name;
    // Refusals add nothing, so the count stays zero.
    EXPECT_EQ(faces.face_count(), 0);

    // Ten spread faces fill the generator; an eleventh is refused, and spread_faces itself returns
    // nothing for eleven.
    for (const SyntheticFaceSpec& spec : ae::test::spread_faces(10, 320, 240)) ASSERT_TRUE(faces.add_face(spec));
    EXPECT_FALSE(faces.add_face({100, 100, 50}));
    EXPECT_EQ(faces.face_count(), 10);
    EXPECT_TRUE(ae::test::spread_faces(11, 320, 240).empty());

    // A zero-width frame takes no faces and draws an image with no pixels.
    SyntheticFaces no_frame(0, 240);
    EXPECT_FALSE(no_frame.add_face({100, 100, 50}));
    EXPECT_TRUE(no_frame.draw().pixels.empty());
}

}  // namespace
