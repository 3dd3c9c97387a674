/*
 * Checks the synthetic face generator against the engine's landmark store and the image it draws.
 * Each test builds a SyntheticFaces for one frame size, adds specs with add_face, feeds the shared
 * LandMark singleton with a timestamp, and draws an RgbaImage. It then reads points back from the
 * store or from landmarks() and samples the image at them. Roles pair landmark indices with the
 * colour expected under them, so a swapped axis or a flipped row order shows up as a wrong colour.
 */
#include "synthetic_face/synthetic_face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/data/landmark.h"
#include "synthetic_face/demo_face.h"

namespace {

using ae::LandMark;
using ae::synthetic::Rgba;
using ae::synthetic::SyntheticFaces;
using ae::synthetic::FaceUp;
using ae::synthetic::SyntheticFaceSpec;
using ae::synthetic::SyntheticImageStyle;
namespace colours = ae::synthetic::synthetic_colours;

// One group of landmark indices and the colour they should land on; the colour is a function of
// the face's skin because lips derive from it.
struct Role {
    const char* name;
    std::vector<int> points;
    Rgba (*colour)(Rgba skin);
};

// These match Role::colour: skin and lips follow the face's skin, while eye, pupil and brow ignore
// it and give fixed colours.
Rgba skin(Rgba skin) { return skin; }
Rgba lips(Rgba skin) { return colours::lips_of(skin); }
Rgba eye(Rgba) { return colours::kEyeWhite; }
Rgba pupil(Rgba) { return colours::kPupil; }
Rgba brow(Rgba) { return colours::kBrow; }

// Inclusive at both ends: span(25, 29) gives the five indices 25 to 29, and first greater than
// last gives an empty list.
std::vector<int> span(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}
// a is taken by value, so the caller's vectors stay unchanged.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Points are interleaved x, y fractions, so point n sits at 2n and 2n + 1; point 454 needs at
// least 910 floats. The ASSERT returns from this helper only, not from the test.
void expect_roles(const ae::synthetic::RgbaImage& image, const std::vector<float>& points, const std::vector<Role>& roles,
                  Rgba face_skin, const std::string& what) {
    for (const Role& role : roles) {
        for (int n : role.points) {
            ASSERT_LT(2 * n + 1, static_cast<int>(points.size())) << what;
            EXPECT_EQ(image.at_fraction(points[2 * n], points[2 * n + 1]), role.colour(face_skin))
                << what << " " << role.name << " point " << n;
        }
    }
}

// The frame is taller than wide and the faces sit off its middle, so swapped axes or rows counted
// from the other end would put the points on other features or on the background.
TEST(SyntheticFaceTest, StorePointsOfAFedFaceLandOnTheDrawnFeatures) {
    // A frame 720 wide and 1280 tall, so swapping x and y would put points off the features.
    SyntheticFaces faces(720, 1280);
    // Fields in order: centre x, centre y, size, id, yaw, pitch, roll and skin. Only the third
    // face names its up direction.
    const SyntheticFaceSpec specs[] = {{220.0f, 400.0f, 300.0f, 3, 0, 0, 0, colours::skin(0)},
                                       {540.0f, 900.0f, 260.0f, 8, 0, 0, 0, colours::skin(2)},
                                       {540.0f, 300.0f, 200.0f, 5, 0, 0, 0, colours::skin(4), FaceUp::kRowsDown}};
    for (const SyntheticFaceSpec& spec : specs) ASSERT_TRUE(faces.add_face(spec));
    LandMark& store = *LandMark::get_instance();
    // Timestamp 33.
    faces.feed(store, 33);
    const ae::synthetic::RgbaImage image = faces.draw();
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 1280);
    // With the default style, a corner clear of every face shows the background.
    EXPECT_EQ(image.at(0, 0), ae::synthetic::SyntheticImageStyle{}.background);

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
    for (int face = 0; face < 3; ++face) {
        std::vector<float> subset, dense;
        store.get_normalized_face_points(subset, face);
        // 102 floats are the 51 subset points 0 to 50 as x, y pairs.
        ASSERT_EQ(subset.size(), 102u) << face;
        ASSERT_TRUE(store.get_dense_face_points(dense, face)) << face;
        expect_roles(image, subset, subset_roles, specs[face].skin, "subset of face " + std::to_string(face));
        expect_roles(image, dense, dense_roles, specs[face].skin, "dense of face " + std::to_string(face));
        // Brow (landmark 24) above or below the chin (6) as the face stands.
        const float brow_over_chin = faces.landmarks(face)[24].y - faces.landmarks(face)[6].y;
        // up_sign turns the brow-minus-chin difference positive for either up direction. A size of
        // 300 needs more than 90 pixels.
        EXPECT_GT(brow_over_chin * ae::synthetic::up_sign(specs[face].up), 0.3f * specs[face].size) << face;
    }
}

// Pixels of the skin away from every feature: the nose's side of the face between the eyes and the
// mouth, which holds no feature of its own.
std::vector<std::pair<int, int>> bare_skin(const SyntheticFaces& faces, int face) {
    // A box of ±0.1 size rows by ±0.08 size columns, shifted 0.1 size along y from the centre. For
    // size 180 that is 37 rows of 29 pixels, 1073 in all, centred at x 150, y 218.
    const SyntheticFaceSpec& spec = faces.spec(face);
    std::vector<std::pair<int, int>> pixels;
    for (int dy = -static_cast<int>(0.1f * spec.size); dy <= static_cast<int>(0.1f * spec.size); ++dy) {
        for (int dx = -static_cast<int>(0.08f * spec.size); dx <= static_cast<int>(0.08f * spec.size); ++dx) {
            pixels.emplace_back(static_cast<int>(spec.centre_x) + dx, static_cast<int>(spec.centre_y + 0.1f * spec.size) + dy);
        }
    }
    return pixels;
}

// Background runs from background at the top-left corner to background_end at the bottom-right.
// skin_noise bounds the grain added to skin.
TEST(SyntheticFaceTest, StyleGivesASmoothGradientAndGrainFixedToTheSkin) {
    const int width = 320, height = 400;
    SyntheticImageStyle style;
    style.background = {20, 200, 90, 255};
    style.background_end = Rgba{220, 40, 90, 255};
    style.skin_noise = 12;
    SyntheticFaceSpec spec{150.0f, 200.0f, 180.0f, 1};
    SyntheticFaces faces(width, height), moved(width, height);
    ASSERT_TRUE(faces.add_face(spec));
    // The second face moves by (+7, −5), so its grain can be compared pixel for pixel.
    spec.centre_x += 7, spec.centre_y -= 5;
    ASSERT_TRUE(moved.add_face(spec));
    const ae::synthetic::RgbaImage image = faces.draw(style), moved_image = moved.draw(style);

    EXPECT_EQ(image.at(0, 0), style.background);
    EXPECT_EQ(image.at(width - 1, height - 1), *style.background_end);
    // Along the top rows, clear of the head, each step changes a channel by at most one level.
    for (int row = 0; row < 4; ++row) {
        for (int column = 1; column < width; ++column) {
            const Rgba a = image.at(column - 1, row), b = image.at(column, row);
            ASSERT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 2) << column << ", " << row;
        }
    }

    const Rgba skin = faces.spec(0).skin;
    double sum = 0, steps = 0;
    std::set<int> levels;
    const auto pixels = bare_skin(faces, 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const auto [column, row] = pixels[i];
        const Rgba p = image.at(column, row);
        // The grain level is read from green and checked to be the same offset in red and blue.
        const int level = p.g - skin.g;
        ASSERT_LE(std::abs(level), style.skin_noise) << column << ", " << row;
        // One grain level in every channel (none of this skin's channels clips).
        EXPECT_EQ(p.r - skin.r, level);
        EXPECT_EQ(p.b - skin.b, level);
        levels.insert(level);
        sum += level;
        // Pixels run row by row, so the previous column is the left neighbour. The first pixel of
        // each box row compares with the pixel just outside the box.
        if (i > 0) steps += std::abs(p.g - image.at(column - 1, row).g);
        // The grain moves with the face.
        EXPECT_EQ(moved_image.at(column + 7, row - 5), p) << column << ", " << row;
    }
    // Levels can run from −12 to 12, 25 values in all, and at least 20 must appear.
    EXPECT_GE(levels.size(), 20u);
    // The grain averages out: the mean offset stays within 1.5 levels of the plain skin.
    EXPECT_LT(std::fabs(sum / pixels.size()), 1.5);
    // Fine: neighbours differ by several levels on average, as grain does and shading does not.
    EXPECT_GT(steps / pixels.size(), 4.0);

    // Features other than skin keep their flat colours.
    const auto& points = faces.landmarks(0);
    // landmarks() are in pixels, not fractions. Landmark 60 sits on the lips and 24 on a brow.
    EXPECT_EQ(image.at(static_cast<int>(points[60].x), static_cast<int>(points[60].y)), colours::lips_of(skin));
    EXPECT_EQ(image.at(static_cast<int>(points[24].x), static_cast<int>(points[24].y)), colours::kBrow);
}

// The demo's face stands upright in the image rows, keeps inside the frame and moves every frame by
// a few pixels, at the demo's size and the check's.
TEST(SyntheticFaceTest, DemoFaceDriftsAFewPixelsAFrameAndStaysInView) {
    // The demo's size and the check's, both taller than wide.
    for (const auto [width, height] : {std::pair{360, 640}, std::pair{180, 320}}) {
        float x = 0, y = 0;
        for (int frame = 0; frame < 300; ++frame) {
            const SyntheticFaceSpec spec = ae::synthetic::demo_face(width, height, frame);
            SyntheticFaces faces(width, height);
            ASSERT_TRUE(faces.add_face(spec)) << frame;
            EXPECT_EQ(spec.up, FaceUp::kRowsDown);
            // The head reaches 0.56 of the size above its centre and 0.42 to either side.
            ASSERT_GT(spec.centre_x - 0.42f * spec.size, 0.0f) << width << " frame " << frame;
            ASSERT_LT(spec.centre_x + 0.42f * spec.size, width) << width << " frame " << frame;
            ASSERT_GT(spec.centre_y - 0.56f * spec.size, 0.0f) << width << " frame " << frame;
            ASSERT_LT(spec.centre_y + 0.56f * spec.size, height) << width << " frame " << frame;
            if (frame > 0) {
                // The step is the larger of the x and y moves, and must lie between 0.5 and 4
                // pixels.
                const float step = std::max(std::fabs(spec.centre_x - x), std::fabs(spec.centre_y - y));
                EXPECT_GT(step, 0.5f) << width << " frame " << frame;
                EXPECT_LE(step, 4.0f) << width << " frame " << frame;
            }
            x = spec.centre_x, y = spec.centre_y;
        }
    }
}

TEST(SyntheticFaceTest, FiveFacesKeepTheirOrderAndIds) {
    const int width = 1280, height = 720;
    std::vector<SyntheticFaceSpec> specs = ae::synthetic::spread_faces(5, width, height);
    ASSERT_EQ(specs.size(), 5u);
    // The ids are out of order, so the check proves the store keeps the order they were given in
    // rather than sorting them.
    const std::vector<int64_t> ids = {42, 7, 19, 3, 11};
    SyntheticFaces faces(width, height);
    for (size_t f = 0; f < specs.size(); ++f) {
        specs[f].id = ids[f];
        ASSERT_TRUE(faces.add_face(specs[f]));
    }
    LandMark& store = *LandMark::get_instance();
    faces.feed(store, 5);
    const ae::synthetic::RgbaImage image = faces.draw();

    ASSERT_EQ(store.get_face_count(), 5);
    ae::LandMarkSlot& slot = *store.get_current_face_result();
    // The slot's fields are read between try_take and release.
    ASSERT_TRUE(slot.try_take());
    EXPECT_EQ(slot.face_ids, ids);
    // Status 200, and the time stamp is the 5 that feed was given.
    EXPECT_EQ(slot.status, 200);
    EXPECT_EQ(slot.time_stamp(), 5);
    slot.release();
    for (int f = 0; f < 5; ++f) {
        EXPECT_TRUE(store.is_face_valid(f)) << f;
        for (const ae::FacePoint3& p : faces.landmarks(f)) {
            ASSERT_TRUE(p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) << "face " << f << " leaves the frame";
        }
        // Subset point 50 is the nose tip, the centre of the face's square.
        std::vector<float> subset;
        store.get_normalized_face_points(subset, f);
        ASSERT_EQ(subset.size(), 102u) << f;
        // Subset point 50 is at 100 and 101, normalised by width and height.
        EXPECT_NEAR(subset[100], specs[f].centre_x / width, 1e-5) << f;
        EXPECT_NEAR(subset[101], specs[f].centre_y / height, 1e-5) << f;
        // The test expects spread_faces to give face f the skin colours::skin(f).
        EXPECT_EQ(image.at_fraction(subset[100], subset[101]), colours::skin(f)) << f;
    }
}

// All the poses ride in one result, one face each; the first keeps the default front pose.
TEST(SyntheticFaceTest, StoreReadsBackTheGivenPose) {
    // Angles in degrees. Face 0 is left at the cell's default pose, and its row of zeros states
    // that default.
    const struct {
        float yaw, pitch, roll;
    } poses[] = {{0, 0, 0},     {30, 0, 0},      {-30, 0, 0},     {0, 20, 0},         {0, -20, 0},
                 {0, 0, 45},    {25, -15, -30},  {-10, 12, 170},  {45, 30, -120},     {-60, -25, 90}};
    const int width = 1280, height = 720;
    const std::vector<SyntheticFaceSpec> cells = ae::synthetic::spread_faces(10, width, height);
    SyntheticFaces faces(width, height);
    for (size_t f = 0; f < std::size(poses); ++f) {
        SyntheticFaceSpec spec = cells[f];
        if (f > 0) spec.yaw = poses[f].yaw, spec.pitch = poses[f].pitch, spec.roll = poses[f].roll;
        ASSERT_TRUE(faces.add_face(spec)) << f;
    }
    LandMark& store = *LandMark::get_instance();
    faces.feed(store, 1);
    for (int f = 0; f < static_cast<int>(std::size(poses)); ++f) {
        std::vector<float> angles;
        ASSERT_TRUE(store.get_head_pose_angles(angles, f)) << f;
        ASSERT_EQ(angles.size(), 3u);
        // get_head_pose_angles gives pitch, yaw and roll, in that order.
        EXPECT_NEAR(angles[0], poses[f].pitch, 0.1) << "pitch of face " << f;
        EXPECT_NEAR(angles[1], poses[f].yaw, 0.1) << "yaw of face " << f;
        EXPECT_NEAR(angles[2], poses[f].roll, 0.1) << "roll of face " << f;
        // A pose a head can have: the matrix turns without stretching.
        const float* m = faces.result().poses[f]->head_pose;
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
    // A rejected spec adds no face, so the count stays at 0.
    for (const auto& c : cases) EXPECT_FALSE(faces.add_face(c.spec)) << c.name;
    EXPECT_EQ(faces.face_count(), 0);

    // Ten faces fill the frame's capacity: the eleventh is refused, and spread_faces gives nothing
    // for 11.
    for (const SyntheticFaceSpec& spec : ae::synthetic::spread_faces(10, 320, 240)) ASSERT_TRUE(faces.add_face(spec));
    EXPECT_FALSE(faces.add_face({100, 100, 50}));
    EXPECT_EQ(faces.face_count(), 10);
    EXPECT_TRUE(ae::synthetic::spread_faces(11, 320, 240).empty());

    // A frame with zero width refuses every face and draws no pixels.
    SyntheticFaces no_frame(0, 240);
    EXPECT_FALSE(no_frame.add_face({100, 100, 50}));
    EXPECT_TRUE(no_frame.draw().pixels.empty());
}

}  // namespace
