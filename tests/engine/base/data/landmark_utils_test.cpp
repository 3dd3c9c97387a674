/*
 * Checks LandmarkUtils on landmarks and poses passed in directly, with no store involved. It
 * covers head pose angles from 4x4 matrices, the normalized point subset, the dense points built
 * from 190 landmarks and a pose, and the fixed index and texture tables of each mesh. Inputs are
 * based on the neutral face, which is the dense texture layout scaled to the frame, so a correct
 * dense construction must return that layout. Tests also check what each call leaves in its output
 * when it refuses: some calls write zeros, others leave the output untouched.
 */
#include "engine/base/data/landmark_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "engine/base/data/face_model_tables.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

using ae::FaceLandmarkLists;
using ae::FaceMatrix44;
using ae::FacePoint3;
using ae::FacePoseList;
using ae::LandmarkUtils;

// This converts radians to degrees, with pi at float precision.
constexpr float kDegrees = 180.0f / 3.1415927f;

FaceMatrix44 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The neutral face in frame pixels: each landmark where the texture layout puts it.
std::vector<FacePoint3> neutral_face(float width, float height) {
    // There are kLandmarkCount points, with x = u * width, y = v * height and z = 0, so
    // normalizing by the same frame gives back the texture coordinates.
    std::vector<FacePoint3> face;
    for (int i = 0; i < LandmarkUtils::kLandmarkCount; ++i) {
        face.push_back({ae::face_model::kDenseTexcoords[i][0] * width, ae::face_model::kDenseTexcoords[i][1] * height, 0});
    }
    return face;
}

LandmarkUtils utils_for_frame(float width, float height) {
    LandmarkUtils utils;
    // Later normalization divides by the frame size set here, so the size must match the one
    // passed to neutral_face.
    utils.set_frame_size(&width, &height);
    return utils;
}

TEST(LandmarkUtilsTest, HeadPoseAnglesOfKnownMatrices) {
    FaceMatrix44 down = identity();
    // With m[2] at -1 or +1 the second angle hits 90 or -90 degrees. The expected first angle
    // comes from m[4] and m[8], with both signs flipped when m[2] is +1.
    down[2] = -1.0f, down[4] = 0.3f, down[8] = 0.4f;
    FaceMatrix44 up = identity();
    up[2] = 1.0f, up[4] = 0.3f, up[8] = 0.4f;
    // A turn of 20 degrees: m[2] = sin(-20 deg), the other terms of a rotation about one axis.
    const float t = -20.0f / kDegrees;
    FaceMatrix44 turned = identity();
    // This is a rotation about one axis by -20 degrees, with m[2] = sin(-20°), and it reads back
    // as +20 for the second angle.
    turned[0] = std::cos(t), turned[2] = std::sin(t), turned[8] = -std::sin(t), turned[10] = std::cos(t);
    const struct {
        const char* name;
        FaceMatrix44 m;
        float a, b, c;
    } cases[] = {
        {"m2 = -1", down, std::atan2(0.3f, 0.4f) * kDegrees, 90.0f, 0.0f},
        {"m2 = +1", up, std::atan2(-0.3f, -0.4f) * kDegrees, -90.0f, 0.0f},
        {"identity", identity(), 0.0f, 0.0f, 0.0f},
        {"turned", turned, 0.0f, 20.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // The output starts with one stale value, to show the call replaces it with exactly three.
        std::vector<float> out = {7.0f};
        ASSERT_TRUE(LandmarkUtils::get_head_pose_angles(out, 0, {c.m})) << c.name;
        ASSERT_EQ(out.size(), 3u) << c.name;
        EXPECT_NEAR(out[0], c.a, 1e-3) << c.name;
        EXPECT_NEAR(out[1], c.b, 1e-3) << c.name;
        EXPECT_NEAR(out[2], c.c, 1e-3) << c.name;
    }
}

TEST(LandmarkUtilsTest, HeadPoseWithoutUsableFaceIsZeroAndFalse) {
    const struct {
        int face;
        size_t matrices;
    } cases[] = {{3, 2}, {-1, 2}, {0, 0}, {0, 11}};
    for (const auto& c : cases) {
        std::vector<float> out = {1.0f, 2.0f};
        EXPECT_FALSE(LandmarkUtils::get_head_pose_angles(out, c.face, FacePoseList(c.matrices, identity())));
        EXPECT_EQ(out, std::vector<float>({0.0f, 0.0f, 0.0f})) << c.face << " of " << c.matrices;
    }
}

// Every per-face computation takes 1 to 10 faces and refuses an eleventh.
TEST(LandmarkUtilsTest, PerFaceComputationsAcceptOneToTenFaces) {
    const LandmarkUtils utils = utils_for_frame(720, 1280);
    // With eleven faces, the dense and subset outputs stay empty. With one or ten faces, the dense
    // output holds 992 floats, one x,y pair for each of the 496 dense points.
    for (size_t faces : {1u, 10u, 11u}) {
        const FaceLandmarkLists landmarks(faces, neutral_face(720, 1280));
        const FacePoseList poses(faces, identity());
        const bool accepted = faces <= 10;
        const int last = static_cast<int>(faces) - 1;
        std::vector<float> dense, angles, subset;
        EXPECT_EQ(utils.get_dense_face_points(dense, last, landmarks, poses), accepted) << faces;
        EXPECT_EQ(LandmarkUtils::get_head_pose_angles(angles, last, poses), accepted) << faces;
        utils.get_normalized_face_points(subset, last, landmarks);
        EXPECT_EQ(dense.size(), accepted ? 992u : 0u) << faces;
        EXPECT_EQ(subset.size(), accepted ? 102u : 0u) << faces;
    }
}

TEST(LandmarkUtilsTest, NormalizedSubsetIsFractionOfTheFrame) {
    const LandmarkUtils utils = utils_for_frame(720, 1280);
    std::vector<FacePoint3> face = neutral_face(720, 1280);
    // Landmark 0 at (360, 320) normalizes to (360 / 720, 320 / 1280) = (0.5, 0.25). Subset point
    // 30 is the midpoint of landmarks 26 and 39: ((100 + 300) / 2, (200 + 400) / 2) = (200, 300)
    // before normalizing.
    face[0] = {360.0f, 320.0f, 5.0f};
    face[26] = {100.0f, 200.0f, 0.0f};
    face[39] = {300.0f, 400.0f, 0.0f};
    std::vector<float> out;
    utils.get_normalized_face_points(out, 0, {face});
    ASSERT_EQ(out.size(), 102u);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    // Point 30 lies between the inner ends of the brows.
    EXPECT_FLOAT_EQ(out[60], 200.0f / 720.0f);
    EXPECT_FLOAT_EQ(out[61], 300.0f / 1280.0f);
}

TEST(LandmarkUtilsTest, NormalizedSubsetOfAShortFaceLogsAndWritesNothing) {
    register_defalut_log_module();
    const LandmarkUtils utils;
    // Neither 0 nor 100 landmarks is enough. The output keeps its value and the log names the
    // count that was given.
    for (size_t count : {0u, 100u}) {
        ae::test::LogCapture capture;
        std::vector<float> out = {1.0f};
        utils.get_normalized_face_points(out, 0, {std::vector<FacePoint3>(count)});
        EXPECT_EQ(out, std::vector<float>({1.0f}));
        EXPECT_TRUE(capture.contains("(landmark_utils:")) << count;
        EXPECT_TRUE(capture.contains("facepointssize = " + std::to_string(count) + "\n")) << count;
    }
}

TEST(LandmarkUtilsTest, DenseMeshNeedsExactly190Landmarks) {
    const LandmarkUtils utils;
    // Both one short and one over are refused, and the output keeps its 42.
    for (int count : {189, 191}) {
        std::vector<float> out = {42.0f};
        std::vector<FacePoint3> face = neutral_face(180, 320);
        face.resize(count);
        EXPECT_FALSE(utils.get_dense_face_points(out, 0, {face}, {identity()})) << count;
        EXPECT_EQ(out, std::vector<float>({42.0f})) << count;
    }
}

// The texture layout is the dense construction run on the neutral face at a front pose, so running
// the construction on that face must give the layout back; points it does not write (the frame
// border among them) keep their places.
TEST(LandmarkUtilsTest, DenseMeshOfTheNeutralFaceIsTheTextureLayout) {
    const LandmarkUtils utils = utils_for_frame(720, 1280);
    std::vector<float> out;
    ASSERT_TRUE(utils.get_dense_face_points(out, 0, {neutral_face(720, 1280)}, {identity()}));
    ASSERT_EQ(out.size(), 992u);
    for (int i = 0; i < LandmarkUtils::kDensePointCount; ++i) {
        // The far ring extrapolates 200-fold, which magnifies the table's rounding.
        const float tolerance = i >= 480 ? 0.05f : 2e-3f;
        EXPECT_NEAR(out[2 * i], ae::face_model::kDenseTexcoords[i][0], tolerance) << i;
        EXPECT_NEAR(out[2 * i + 1], ae::face_model::kDenseTexcoords[i][1], tolerance) << i;
    }
    // Points 192 to 215 must each lie on an edge of the unit square: an x or a y of exactly 0 or
    // 1.
    for (int i = 192; i < 216; ++i) {
        const float x = out[2 * i], y = out[2 * i + 1];
        EXPECT_TRUE(x == 0.0f || x == 1.0f || y == 0.0f || y == 1.0f) << i;
    }
}

// A head turned past the threshold pulls in the contour of the side turned away, only that side.
TEST(LandmarkUtilsTest, DenseMeshPullsInTheFarContourOfATurnedHead) {
    const LandmarkUtils utils = utils_for_frame(720, 1280);
    const std::vector<FacePoint3> face = neutral_face(720, 1280);
    const float t = -20.0f / kDegrees;  // yaw +20 degrees
    FaceMatrix44 pose = identity();
    pose[0] = std::cos(t), pose[2] = std::sin(t), pose[8] = -std::sin(t), pose[10] = std::cos(t);
    std::vector<float> front, turned;
    ASSERT_TRUE(utils.get_dense_face_points(front, 0, {face}, {identity()}));
    ASSERT_TRUE(utils.get_dense_face_points(turned, 0, {face}, {pose}));
    // Only the far contour moves: the near side's landmark 0 keeps its front position, while
    // landmark 12 on the far side changes.
    const int near_side = 0, far_side = 12;  // contour landmarks 0 and 12
    EXPECT_FLOAT_EQ(turned[2 * near_side], front[2 * near_side]);
    EXPECT_NE(turned[2 * far_side], front[2 * far_side]);
    // The contour copies keep the tracked points.
    EXPECT_FLOAT_EQ(turned[2 * 479], face[12].x / 720.0f);
}

// v_divisor and v_offset give the expected v as raw v / v_divisor - v_offset. lowest and highest
// bound every index in the table.
struct MeshCase {
    const char* name;
    std::function<bool(std::vector<int>&, std::vector<float>&)> get;
    size_t triangles;
    std::vector<int> first_two;
    float v_divisor, v_offset;
    int lowest, highest;
};

TEST(LandmarkUtilsTest, MeshTablesHaveTheirSizesAnchorsAndTextureMaps) {
    // For example, type4 maps raw v 0.6144 to 0.6144 / 0.2 - 2.5 = 0.572, and face cover keeps
    // 0.6144 unchanged.
    const MeshCase cases[] = {
        {"type0", LandmarkUtils::get_mesh_type0, 412, {95, 456, 13, 456, 95, 457}, 1.0f, 0.0f, 0, 495},
        {"type1", LandmarkUtils::get_mesh_type1, 252, {97, 90, 16, 90, 97, 21}, 0.4f, 1.0f, 0, 495},
        {"type2", LandmarkUtils::get_mesh_type2, 128, {458, 50, 459, 467, 64, 129}, 0.4f, 0.5f, 0, 495},
        {"type3", LandmarkUtils::get_mesh_type3, 176, {50, 458, 457, 54, 110, 55}, 0.4f, 1.0f, 0, 495},
        {"type4", LandmarkUtils::get_mesh_type4, 114, {375, 376, 377, 375, 377, 378}, 0.2f, 2.5f, 375, 452},
        {"eyebrow", LandmarkUtils::get_eyebrow_mesh, 40, {97, 90, 16, 90, 97, 21}, 0.2f, 2.5f, 0, 495},
        {"face cover", LandmarkUtils::get_face_cover_mesh, 488, {456, 158, 455, 158, 456, 159}, 1.0f, 0.0f, 0, 495},
    };
    for (const auto& c : cases) {
        // Both outputs start with a stale entry, to show they are replaced and not appended to.
        std::vector<int> indices = {-1};
        std::vector<float> texcoords = {-1.0f};
        ASSERT_TRUE(c.get(indices, texcoords)) << c.name;
        ASSERT_EQ(indices.size(), 3 * c.triangles) << c.name;
        EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + 6), c.first_two) << c.name;
        std::set<std::set<int>> distinct;
        for (size_t t = 0; t < indices.size(); t += 3) {
            // Storing the corners as a set catches a repeated corner inside a triangle. It also
            // catches the same triangle appearing twice in a different corner order.
            const std::set<int> triangle(indices.begin() + t, indices.begin() + t + 3);
            EXPECT_EQ(triangle.size(), 3u) << c.name << " triangle " << t / 3;
            distinct.insert(triangle);
            for (int index : triangle) {
                EXPECT_GE(index, c.lowest) << c.name;
                EXPECT_LE(index, c.highest) << c.name;
            }
        }
        EXPECT_EQ(distinct.size(), c.triangles) << c.name << ": repeated triangles";
        ASSERT_EQ(texcoords.size(), 992u) << c.name;
        // The u of point 0 is the same in every table; only v is scaled and shifted per mesh.
        EXPECT_FLOAT_EQ(texcoords[0], 0.1581f) << c.name;
        EXPECT_FLOAT_EQ(texcoords[1], 0.6144f / c.v_divisor - c.v_offset) << c.name;
        EXPECT_FLOAT_EQ(texcoords[3], 0.5499f / c.v_divisor - c.v_offset) << c.name;
    }
}

TEST(LandmarkUtilsTest, MeshesByTypeNumber) {
    const struct {
        int type;
        size_t indices;
        int first;
    } cases[] = {{0, 1236, 95}, {1, 756, 97}, {2, 384, 458}, {3, 1380, 95}, {4, 1464, 456}, {5, 342, 375},
                 {6, 120, 97},  {7, 528, 50}, {8, 1128, 95}, {9, 1380, 95}, {10, 312, 97}};
    for (const auto& c : cases) {
        std::vector<int> indices;
        LandmarkUtils::get_mesh_indices_by_type(c.type, indices);
        ASSERT_EQ(indices.size(), c.indices) << c.type;
        EXPECT_EQ(indices[0], c.first) << c.type;
    }
    // Types 3 and 9 share one table, and the u16 face mesh is that same table: 1380 indices, or
    // 460 triangles.
    std::vector<int> three, nine;
    LandmarkUtils::get_mesh_indices_by_type(3, three);
    LandmarkUtils::get_mesh_indices_by_type(9, nine);
    EXPECT_EQ(three, nine);
    std::vector<uint16_t> u16;
    ASSERT_TRUE(LandmarkUtils::get_face_mesh_indices_u16(u16));
    EXPECT_EQ(std::vector<int>(u16.begin(), u16.end()), three);

    // get_mesh_by_type numbers its meshes differently from get_mesh_indices_by_type. Types 0 to 2
    // match, its type 3 is type 7 and its type 4 is type 5.
    for (int type = 0; type <= 4; ++type) {
        std::vector<int> by_type, direct;
        std::vector<float> t1, t2;
        ASSERT_TRUE(LandmarkUtils::get_mesh_by_type(type, by_type, t1));
        std::vector<int> from_indices;
        LandmarkUtils::get_mesh_indices_by_type(type == 3 ? 7 : (type == 4 ? 5 : type), from_indices);
        EXPECT_EQ(by_type, from_indices) << type;
    }
}

TEST(LandmarkUtilsTest, UnknownMeshTypesLeaveOutputsUntouched) {
    // Each call is made only with types it has no table for. Type 5 is skipped for
    // get_mesh_indices_by_type because that call has a table for it.
    for (int type : {-1, 5, 11}) {
        std::vector<int> indices = {7};
        std::vector<float> texcoords = {7.0f};
        if (type != 11) {
            EXPECT_FALSE(LandmarkUtils::get_mesh_by_type(type, indices, texcoords)) << type;
        }
        if (type != 5) LandmarkUtils::get_mesh_indices_by_type(type, indices);
        EXPECT_EQ(indices, std::vector<int>({7})) << type;
        EXPECT_EQ(texcoords, std::vector<float>({7.0f})) << type;
    }
}

TEST(LandmarkUtilsTest, EyeballWeightsMarkEachEye) {
    std::vector<uint32_t> words;
    // There is one 32-bit word per dense point, holding a float's bits. The weight is 1 for points
    // 375–394 and 415–433, 2 for points 395–414 and 434–452, and 0 elsewhere.
    ASSERT_TRUE(LandmarkUtils::get_eyeball_mesh_indices(words));
    ASSERT_EQ(words.size(), 496u);
    auto weight = [&](int point) {
        float value;
        // memcpy reads the stored float bits without casting a uint32_t pointer to a float
        // pointer.
        std::memcpy(&value, &words[point], sizeof value);
        return value;
    };
    const struct {
        int point;
        float weight;
    } cases[] = {{374, 0.0f}, {375, 1.0f}, {394, 1.0f}, {395, 2.0f}, {414, 2.0f}, {415, 1.0f},
                 {433, 1.0f}, {434, 2.0f}, {452, 2.0f}, {453, 0.0f}, {0, 0.0f}};
    for (const auto& c : cases) EXPECT_EQ(weight(c.point), c.weight) << c.point;
}

TEST(LandmarkUtilsTest, StandardFacePointsAndTriangles) {
    std::vector<float> points = {9.0f};
    LandmarkUtils::get_standard_face_points(points);
    ASSERT_EQ(points.size(), 102u);
    EXPECT_FLOAT_EQ(points[0], 0.08f);
    EXPECT_FLOAT_EQ(points[1], 0.81f);
    EXPECT_FLOAT_EQ(points[4], 0.11f);  // subset point 2 is landmark 1
    EXPECT_FLOAT_EQ(points[5], 0.67f);
    // Subset point 30 of the standard face is the midpoint of its points 26 and 39, the same rule
    // the normalized subset uses.
    EXPECT_FLOAT_EQ(points[60], 0.5f * (ae::face_model::kStandardFace[26][0] + ae::face_model::kStandardFace[39][0]));

    std::vector<int> triangles = {9};
    LandmarkUtils::get_standard_face_triangles(triangles);
    // The 213 indices make 71 triangles, each referring to one of the 51 subset points.
    ASSERT_EQ(triangles.size(), 213u);
    EXPECT_EQ(std::vector<int>(triangles.begin(), triangles.begin() + 6), std::vector<int>({36, 38, 39, 38, 36, 32}));
    for (int index : triangles) {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 51);
    }
}

}  // namespace
