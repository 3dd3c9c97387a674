/*
 * Turns one tracked face's landmarks, given in frame pixels, into the geometry the filters draw
 * with. The only state is the frame size, per instance; it divides pixels into fractions of the
 * frame for the normalised subset and the dense points. get_dense_face_points starts from the
 * standard dense layout and overwrites the first 190 points with the landmarks. It gets yaw and
 * pitch from get_head_pose_angles and hands them to build_dense_face, which derives the remaining
 * points ring by ring. The static mesh getters only flatten fixed face-model tables, remapping
 * each texture coordinate's v per mesh.
 */
#include "engine/base/data/landmark_utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/base/data/face_model_tables.h"
#include "engine/log/log.h"

namespace ae {
namespace {

struct Vec2 {
    float x;
    float y;
};
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(float s, Vec2 a) { return {s * a.x, s * a.y}; }
// Moves source along its line from centre: centre (0.5, 0.5), source (0.6, 0.5), factor 1.06 gives
// (0.606, 0.5); a factor below 1 pulls the point in.
Vec2 scale_about(Vec2 source, float factor, Vec2 centre) { return centre + factor * (source - centre); }
// A weight outside 0..1 extrapolates: a weight of -179 gives b + 179 * (b - a), so a = 0.5, b =
// 0.6 lands at 18.5.
Vec2 mix(Vec2 a, Vec2 b, float weight_of_a) { return weight_of_a * a + (1.0f - weight_of_a) * b; }
template <size_t N>
Vec2 mean_of(const std::array<Vec2, 496>& p, const int (&indices)[N]) {
    Vec2 sum{0.0f, 0.0f};
    for (int i : indices) sum = sum + p[i];
    // Averages the N listed points, dividing the sum by N.
    return (1.0f / N) * sum;
}

// Landmark roles the construction relies on.
constexpr int kContour[25] = {0, 72, 1, 73, 2, 74, 3, 75, 4, 76, 5, 77, 6, 78, 7, 79, 8, 80, 9, 81, 10, 82, 11, 83, 12};
// The first 25 entries repeat kContour; the order here is the order of the 51 output pairs.
constexpr int kSubset[51] = {0,  72, 1,  73, 2,  74, 3,  75, 4,  76, 5,   77, 6,  78, 7,  79, 8,
                             80, 9,  81, 10, 82, 11, 83, 12, 87, 42, 41,  40, 86, 150, 85, 25, 24,
                             23, 84, 13, 34, 47, 48, 49, 50, 115, 53, 54, 55, 56, 108, 109, 110, 57};
// Subset point 30 sits between the brows rather than on the tracker's own point there.
constexpr int kSubsetBetweenBrows = 30;
// Subset point 30's x and y become the mean of these two landmarks.
constexpr int kBrowInnerA = 26;
constexpr int kBrowInnerB = 39;
constexpr int kSubsetHighestLandmark = 115;

// Per contour position, the factor the first ring is scaled by about r, the midpoint of landmarks
// 2 and 10.
constexpr float kFirstRing[25] = {1.06f, 1.06f, 1.06f, 1.06f, 1.06f, 1.07f, 1.07f, 1.08f, 1.08f, 1.08f, 1.07f, 1.06f, 1.06f,
                                  1.06f, 1.07f, 1.08f, 1.08f, 1.08f, 1.07f, 1.07f, 1.06f, 1.06f, 1.06f, 1.06f, 1.06f};
// Scaled about landmark 109 for the three contour points at each end and about 110 for the rest.
constexpr float kSecondRing[25] = {1.39f, 1.39f, 1.39f, 1.39f, 1.39f, 1.4f,  1.4f,  1.41f, 1.41f,
                                   1.41f, 1.4f,  1.39f, 1.39f, 1.39f, 1.4f,  1.41f, 1.41f, 1.41f,
                                   1.4f,  1.4f,  1.39f, 1.39f, 1.39f, 1.39f, 1.39f};
constexpr float kThirdRing[25] = {1.59f, 1.59f, 1.59f, 1.59f, 1.59f, 1.6f,  1.6f,  1.61f, 1.61f,
                                  1.61f, 1.6f,  1.59f, 1.59f, 1.59f, 1.6f,  1.61f, 1.61f, 1.61f,
                                  1.6f,  1.6f,  1.59f, 1.59f, 1.59f, 1.59f, 1.59f};
// A strongly turned head shows its far cheek edge-on; these pull that side's contour back in.
constexpr float kYawCorrection[25] = {0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.05f, 0.04f, 0.03f, 0.02f,
                                      0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.03f,
                                      0.04f, 0.05f, 0.06f, 0.05f, 0.04f, 0.03f, 0.02f};

// The six landmarks averaged into dense point 453; the next line's six go into 454.
constexpr int kEyeCentreA[6] = {15, 19, 89, 90, 93, 94};
constexpr int kEyeCentreB[6] = {32, 36, 99, 100, 103, 104};
constexpr int kEyeRingSources[32] = {17, 91, 16, 90, 15, 89,  14, 88,  13, 95,  20, 94,  19, 93,  18, 92,
                                     30, 98, 31, 99, 32, 100, 33, 101, 34, 102, 35, 103, 36, 104, 37, 105};
constexpr float kEyeRing[16] = {1.4f, 1.6f, 1.7f, 1.9f, 1.9f, 1.7f, 1.6f, 1.6f,
                                1.5f, 1.6f, 1.7f, 1.9f, 1.9f, 1.7f, 1.7f, 1.6f};
// Indexed by l % 8, so both lids of both eyes share one profile.
constexpr float kEyeLidWeights[8] = {0.0f, 0.3f, 0.6f, 0.75f, 0.8f, 0.75f, 0.6f, 0.3f};

// Writes target = centre + factor * (source - centre), all dense point numbers.
struct Scaled {
    int target;
    int centre;
    int source;
    float factor;
};
constexpr Scaled kBrowPoints[12] = {{235, 29, 22, 2.0f}, {236, 22, 84, 3.5f}, {237, 29, 23, 2.0f},
                                    {238, 28, 24, 2.0f}, {239, 27, 25, 2.0f}, {240, 26, 85, 2.0f},
                                    {241, 39, 86, 2.0f}, {242, 46, 40, 2.0f}, {243, 45, 41, 2.0f},
                                    {244, 44, 42, 2.0f}, {245, 43, 87, 3.5f}, {246, 44, 43, 2.0f}};

// Writes target = weight_of_a * a + (1 - weight_of_a) * b.
struct Mixed {
    int target;
    int a;
    int b;
    float weight_of_a;
};
// Points 258 and 274 are eye ring outputs, so these must run after the eye ring loop.
constexpr Mixed kCheekPoints[10] = {{225, 258, 50, 0.75f}, {226, 258, 50, 0.5f},  {227, 258, 50, 0.25f},
                                    {228, 274, 53, 0.75f}, {229, 274, 53, 0.5f},  {230, 274, 53, 0.25f},
                                    {231, 50, 58, 0.67f},  {232, 50, 58, 0.34f},  {233, 53, 62, 0.67f},
                                    {234, 53, 62, 0.34f}};

// The dense construction, on points already holding the normalised landmarks.
void build_dense_face(std::array<Vec2, 496>& p, float yaw, float pitch) {
    // The caller clamps yaw to ±30, so y stays in -1..1 and k in -0.15..0.15.
    const float y = yaw / 30.0f;
    const float k = 0.15f * y;

    // First ring and the contour itself.
    Vec2 c[25];
    for (int i = 0; i < 25; ++i) c[i] = p[kContour[i]];
    const Vec2 r = 0.5f * (p[2] + p[10]);
    float f[25];
    std::copy(std::begin(kFirstRing), std::end(kFirstRing), f);
    // Both branches widen the side the head turns from: yaw 30 adds 0.15 to f[14..24]; yaw -30
    // makes k -0.15, so f[0..10] gains 0.15.
    if (yaw > 0) {
        for (int i = 14; i < 25; ++i) f[i] += k;
    } else {
        for (int i = 0; i <= 10; ++i) f[i] -= k;
    }
    // A raised pitch lowers the yaw needed before the far contour is pulled in.
    const float turn_threshold = pitch > 0 ? 3.0f : 5.0f;
    for (int i = 0; i <= 12; ++i) {
        const int j = 24 - i;
        p[158 + i] = scale_about(c[i], f[i], r);
        p[158 + j] = scale_about(c[j], f[j], r);
        p[455 + i] = c[i];
        p[455 + j] = c[j];
        // Yaw above the threshold pulls the high half (j), yaw below its negative the low half
        // (i). For yaw 10, pitch 0: f[24] = 1.06 + 0.05 - 0.02 = 1.09.
        const int pulled = yaw > turn_threshold ? j : (yaw < -turn_threshold ? i : -1);
        if (pulled >= 0) {
            f[pulled] -= kYawCorrection[pulled];
            // The first ring and the 455 copies were written from the unpulled contour above; only
            // the later rings and the landmark itself see the pulled point.
            c[pulled] = scale_about(c[pulled], f[pulled], r);
            p[kContour[pulled]] = c[pulled];
        }
    }

    // Second and third rings.
    for (int i = 0; i < 25; ++i) {
        const Vec2 centre = (i <= 2 || i >= 22) ? p[109] : p[110];
        p[301 + i] = scale_about(c[i], kSecondRing[i], centre);
    }
    for (int i = 0; i < 25; ++i) {
        float h = kThirdRing[i];
        if (yaw > 0 && i >= 14) h += k;
        if (yaw <= 0 && i <= 10) h -= k;
        // A lowered head raises the third ring: pitch -20 at yaw 0 makes 1.59 into 1.94.
        if (pitch < 0) h += 0.35f * std::fabs(pitch) / 20.0f;
        p[335 + i] = scale_about(c[i], h, r);
    }

    // Eye centres and the row of nine across the brow line.
    p[453] = mean_of(p, kEyeCentreA);
    p[454] = mean_of(p, kEyeCentreB);
    static constexpr float kAcross[9] = {2.0f, 1.7f, 1.4f, 0.8f, 0.0f, 0.8f, 1.4f, 1.7f, 2.0f};
    static constexpr float kUp[9] = {0.7f, 1.0f, 1.2f, 1.4f, 1.6f, 1.4f, 1.2f, 1.0f, 0.7f};
    for (int m = 0; m < 9; ++m) {
        // Points 0..3 lean toward eye centre 454, 5..8 toward 453; for m == 4, kAcross is 0, so
        // the point goes straight up: p[108] + 1.6 * (p[108] - p[115]).
        const Vec2 target = m < 4 ? p[454] : (m == 4 ? p[108] : p[453]);
        p[183 + m] = p[108] + kUp[m] * (p[108] - p[115]) + kAcross[m] * (target - p[108]);
    }
    for (int m = 0; m < 9; ++m) {
        // The 216 and 326 rows are the same nine points pushed 1.1 and 1.35 times as far from
        // p[108].
        p[216 + m] = scale_about(p[183 + m], 1.1f, p[108]);
        p[326 + m] = scale_about(p[183 + m], 1.35f, p[108]);
    }

    // Forehead.
    const Vec2 centre = p[108];
    const Vec2 across = p[54] - p[49];
    const Vec2 up = p[109] - p[115];
    const float s = 0.2f * y;
    // Pitch 20 gives lift 0.3, so u = 1.85 and v = 2.1; pitch -20 gives lift -0.25.
    const float lift = pitch < 0 ? 0.25f * pitch / 20.0f : 0.3f * pitch / 20.0f;
    const float u = lift + 1.55f;
    const float v = lift + 1.8f;
    float g, a, b, e, u_a, v_a, v_b, u_b;
    // Turning shrinks the spacing and height of the forehead points on one side only; at y = 0
    // both branches give the same points.
    if (yaw > 0) {
        g = 2.6f - 1.5f * s, a = 1.3f - 1.3f * s, b = -1.3f, e = -2.6f;
        u_a = u - 1.2f * s, v_a = v - s, v_b = v, u_b = u;
    } else {
        g = 2.6f, a = 1.3f, b = -1.3f - 1.3f * s, e = -2.6f - 1.5f * s;
        u_a = u, v_a = v, v_b = v + s, u_b = u + 1.2f * s;
    }
    p[360] = centre + g * across + (1.45f * u_a) * up;
    p[361] = centre + a * across + (1.45f * v_a) * up;
    p[362] = centre + (1.45f * (lift + 1.95f)) * up;
    p[363] = centre + b * across + (1.45f * v_b) * up;
    p[364] = centre + e * across + (1.45f * u_b) * up;
    for (int m = 0; m < 5; ++m) {
        p[365 + m] = scale_about(p[360 + m], 1.1f, centre);
        // Each forehead point gets copies at 1.1 and 1.6 times its distance from p[108]; the far
        // ring below extrapolates from these.
        p[370 + m] = scale_about(p[360 + m], 1.6f, centre);
    }

    // Brows.
    for (int n = 0; n < 12; ++n) {
        float factor = kBrowPoints[n].factor;
        // At yaw 30 the factor drops to 1, which places target 246 on its source, landmark 43.
        if (yaw > 0 && n == 11) factor = 2.0f - y;
        if (yaw <= 0 && n == 0) factor = 2.0f + y;
        p[kBrowPoints[n].target] = scale_about(p[kBrowPoints[n].source], factor, p[kBrowPoints[n].centre]);
    }

    // Eye rings, the upper lids lifted and the lower ones lowered along the nose line.
    const Vec2 lid_shift = 0.2f * (p[108] - p[110]);
    for (int l = 0; l < 32; ++l) {
        const bool first_eye = l < 16;
        float factor = kEyeRing[l % 16];
        // At yaw 30 the second eye's factors shrink to three quarters; the first eye's do not
        // change.
        if (yaw > 0 && !first_eye) factor *= 1.0f - 0.25f * y;
        if (yaw <= 0 && first_eye) factor *= 1.0f + 0.25f * y;
        Vec2 point = scale_about(p[kEyeRingSources[l]], factor, first_eye ? p[453] : p[454]);
        const int lid = l % 16;
        const float w = kEyeLidWeights[l % 8];
        // Ring positions 0 and 8 get no shift, positions 1..7 move with the shift and 9..15
        // against it. At position 4 the shift is 0.8 * 0.2 = 0.16 of p[108] - p[110].
        if (lid >= 1 && lid <= 7) point = point + w * lid_shift;
        if (lid >= 9) point = point - w * lid_shift;
        p[247 + l] = point;
    }

    for (const Mixed& m : kCheekPoints) p[m.target] = mix(p[m.a], p[m.b], m.weight_of_a);

    // Eyeball outlines, from the eyeballs' standard places.
    for (int i = 0; i < 19; ++i) {
        // Points 375 and 395 and their neighbours are never overwritten, so each outline is its
        // standard eyeball scaled 1.2 times about 375 or 395.
        p[415 + i] = 1.2f * p[376 + i] - 0.2f * p[375];
        p[434 + i] = 1.2f * p[396 + i] - 0.2f * p[395];
    }

    // Far ring: extrapolated far past the third ring so the outermost triangles reach the screen edge.
    p[480] = mix(p[362], p[372], -179.0f);
    p[481] = mix(p[364], p[374], -179.0f);
    // Must run last: it reads the third ring, the forehead rings and the possibly pulled contour
    // landmarks 0..12. Each point lands at p[335 + 2m] + 199 * (p[335 + 2m] - p[m]).
    for (int m = 0; m < 13; ++m) p[482 + m] = mix(p[m], p[335 + 2 * m], -199.0f);
    p[495] = mix(p[360], p[370], -179.0f);
}

// A triangle table with the map its texture coordinates' v goes through: v / divisor - offset.
struct Mesh {
    // Points at count rows of three point numbers.
    const uint16_t (*triangles)[3];
    int count;
    float v_divisor;
    float v_offset;
};
template <size_t N>
constexpr Mesh mesh(const uint16_t (&table)[N][3], float v_divisor = 1.0f, float v_offset = 0.0f) {
    return {table, static_cast<int>(N), v_divisor, v_offset};
}
const Mesh kMesh0 = mesh(face_model::kMeshType0);
// v = 0.5 becomes 0.5 / 0.4 - 1.0 = 0.25; for kMesh4, v = 0.6 becomes 3 - 2.5 = 0.5.
const Mesh kMesh1 = mesh(face_model::kMeshType1, 0.4f, 1.0f);
const Mesh kMesh2 = mesh(face_model::kMeshType2, 0.4f, 0.5f);
const Mesh kMesh3 = mesh(face_model::kMeshType3, 0.4f, 1.0f);
const Mesh kMesh4 = mesh(face_model::kMeshType4, 0.2f, 2.5f);
const Mesh kEyebrow = mesh(face_model::kEyebrowMesh, 0.2f, 2.5f);
const Mesh kFaceCover = mesh(face_model::kFaceCoverMesh);
const Mesh kFace = mesh(face_model::kFaceMesh);
const Mesh kList8 = mesh(face_model::kIndexList8);
const Mesh kList10 = mesh(face_model::kIndexList10);

// Mesh getters by type number.
const Mesh* const kMeshesByType[] = {&kMesh0, &kMesh1, &kMesh2, &kMesh3, &kMesh4};
// Type numbers differ from kMeshesByType: 3 and 9 give the face mesh, 4 the face cover, 7 the
// type-3 mesh.
const Mesh* const kIndicesByType[] = {&kMesh0,  &kMesh1, &kMesh2, &kFace, &kFaceCover, &kMesh4,
                                      &kEyebrow, &kMesh3, &kList8, &kFace, &kList10};

void append_indices(const Mesh& m, std::vector<int>& out) {
    // Replaces the previous contents: the result holds count * 3 point numbers.
    out.clear();
    out.reserve(m.count * 3);
    for (int t = 0; t < m.count; ++t) out.insert(out.end(), m.triangles[t], m.triangles[t] + 3);
}

bool append_mesh(const Mesh& m, std::vector<int>& indices, std::vector<float>& texcoords) {
    append_indices(m, indices);
    texcoords.clear();
    texcoords.reserve(face_model::kDensePoints * 2);
    // One texture pair per dense point whichever mesh is chosen; only v depends on the mesh.
    for (const auto& uv : face_model::kDenseTexcoords) {
        texcoords.push_back(uv[0]);
        texcoords.push_back(uv[1] / m.v_divisor - m.v_offset);
    }
    return true;
}

// Weight 1 for the first eyeball and its outline, 2 for the second eyeball and its outline, 0 for
// every other point.
float eyeball_weight(int point) {
    if ((point >= 375 && point <= 394) || (point >= 415 && point <= 433)) return 1.0f;
    if ((point >= 395 && point <= 414) || (point >= 434 && point <= 452)) return 2.0f;
    return 0.0f;
}

}  // namespace

bool LandmarkUtils::is_usable_face(int face, size_t face_count) {
    // Two faces with face = 1 pass; face_count 0 or 11 fails for any index.
    return face_count >= 1 && face_count <= kMaxFaces && face >= 0 && static_cast<size_t>(face) < face_count;
}

void LandmarkUtils::set_frame_size(const float* width, const float* height) {
    // A missing, zero, negative or NaN size keeps the previous value, at first 180 × 320.
    if (width && *width > 0.0f) _frame_width = *width;
    if (height && *height > 0.0f) _frame_height = *height;
}

bool LandmarkUtils::get_head_pose_angles(std::vector<float>& out, int face, const FacePoseList& poses) {
    out.clear();
    // `out` always ends with three values, so callers may index 0..2 without checking the result.
    if (!is_usable_face(face, poses.size())) {
        out.assign(3, 0.0f);
        return false;
    }
    const FaceMatrix44& m = poses[face];
    // 2^-23 flags m[2] at ±1, where the cosine below would be zero and the division would blow up.
    const float epsilon = std::ldexp(1.0f, -23);
    float a, b, c;
    if (std::fabs(m[2] + 1.0f) < epsilon) {
        a = std::atan2(m[4], m[8]), b = 1.5707964f, c = 0.0f;
    } else if (std::fabs(m[2] - 1.0f) < epsilon) {
        a = std::atan2(-m[4], -m[8]), b = -1.5707964f, c = 0.0f;
    } else {
        // Example: m[2] = 0.5 gives s = π/6 and b = -30 degrees.
        const float s = std::asin(m[2]);
        const float cos_s = std::cos(s);
        a = std::atan2(m[6] / cos_s, m[15] / cos_s);
        c = std::atan2(m[1] / cos_s, m[0] / cos_s);
        b = -s;
    }
    // Radians to degrees, in the order a, b, c.
    for (float angle : {a, b, c}) out.push_back(angle / 3.1415927f * 180.0f);
    return true;
}

void LandmarkUtils::get_normalized_face_points(std::vector<float>& out, int face,
                                               const FaceLandmarkLists& landmarks) const {
    // An unusable face, and a list failing the size check below, leave `out` unchanged.
    if (!is_usable_face(face, landmarks.size())) return;
    const std::vector<FacePoint3>& points = landmarks[face];
    // A short list would be read past its end: the subset reaches up to landmark 115.
    if (points.size() <= kSubsetHighestLandmark) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "facepointssize = %d\n", static_cast<int>(points.size()));
        return;
    }
    out.clear();
    for (int n = 0; n < kSubsetPointCount; ++n) {
        FacePoint3 point = points[kSubset[n]];
        if (n == kSubsetBetweenBrows) {
            point.x = 0.5f * (points[kBrowInnerA].x + points[kBrowInnerB].x);
            point.y = 0.5f * (points[kBrowInnerA].y + points[kBrowInnerB].y);
        }
        // Only x and y are kept; a landmark at x 90 in a 180-wide frame gives 0.5.
        out.push_back(point.x / _frame_width);
        out.push_back(point.y / _frame_height);
    }
}

bool LandmarkUtils::get_dense_face_points(std::vector<float>& out, int face, const FaceLandmarkLists& landmarks,
                                          const FacePoseList& poses) const {
    // An unusable face or any landmark count but 190 leaves `out` untouched.
    if (!is_usable_face(face, landmarks.size()) || landmarks[face].size() != kLandmarkCount) return false;
    // Every computation writes the same points and leaves the rest at their standard places, so a
    // fresh copy of the standard layout per call gives what one shared buffer would, without two
    // computations ever writing the same memory.
    std::array<Vec2, 496> p;
    // The standard layout in texture coordinates supplies every point that no step below writes.
    for (int i = 0; i < kDensePointCount; ++i) p[i] = {face_model::kDenseTexcoords[i][0], face_model::kDenseTexcoords[i][1]};
    for (int i = 0; i < kLandmarkCount; ++i) {
        p[i] = {landmarks[face][i].x / _frame_width, landmarks[face][i].y / _frame_height};
    }
    std::vector<float> angles;
    // A face with no pose record gets angles of zero, so the dense mesh is built as if facing
    // forward.
    get_head_pose_angles(angles, face, poses);
    // angles[1] is used as yaw and angles[0] as pitch, both clamped to the ranges build_dense_face
    // expects.
    build_dense_face(p, std::clamp(angles[1], -30.0f, 30.0f), std::clamp(angles[0], -20.0f, 20.0f));
    out.clear();
    out.reserve(kDensePointCount * 2);
    for (const Vec2& point : p) {
        out.push_back(point.x);
        out.push_back(point.y);
    }
    return true;
}

bool LandmarkUtils::get_mesh_by_type(int type, std::vector<int>& indices, std::vector<float>& texcoords) {
    // An out-of-range type fails and leaves both vectors untouched.
    if (type < 0 || type >= static_cast<int>(std::size(kMeshesByType))) return false;
    return append_mesh(*kMeshesByType[type], indices, texcoords);
}

void LandmarkUtils::get_mesh_indices_by_type(int type, std::vector<int>& indices) {
    // An out-of-range type leaves `indices` untouched.
    if (type < 0 || type >= static_cast<int>(std::size(kIndicesByType))) return;
    append_indices(*kIndicesByType[type], indices);
}

bool LandmarkUtils::get_mesh_type0(std::vector<int>& i, std::vector<float>& t) { return append_mesh(kMesh0, i, t); }
bool LandmarkUtils::get_mesh_type1(std::vector<int>& i, std::vector<float>& t) { return append_mesh(kMesh1, i, t); }
bool LandmarkUtils::get_mesh_type2(std::vector<int>& i, std::vector<float>& t) { return append_mesh(kMesh2, i, t); }
bool LandmarkUtils::get_mesh_type3(std::vector<int>& i, std::vector<float>& t) { return append_mesh(kMesh3, i, t); }
bool LandmarkUtils::get_mesh_type4(std::vector<int>& i, std::vector<float>& t) { return append_mesh(kMesh4, i, t); }
bool LandmarkUtils::get_face_cover_mesh(std::vector<int>& i, std::vector<float>& t) {
    return append_mesh(kFaceCover, i, t);
}
bool LandmarkUtils::get_eyebrow_mesh(std::vector<int>& i, std::vector<float>& t) {
    return append_mesh(kEyebrow, i, t);
}

// The same face mesh as type 3 in get_mesh_indices_by_type, narrowed to 16-bit indices.
bool LandmarkUtils::get_face_mesh_indices_u16(std::vector<uint16_t>& indices) {
    indices.clear();
    for (const auto& triangle : face_model::kFaceMesh) indices.insert(indices.end(), triangle, triangle + 3);
    return true;
}

bool LandmarkUtils::get_eyeball_mesh_indices(std::vector<uint32_t>& out) {
    out.clear();
    for (int point = 0; point < kDensePointCount; ++point) {
        const float weight = eyeball_weight(point);
        uint32_t bits;
        // Copies the float's bits into the word unchanged; the caller reads each word back as a
        // float.
        std::memcpy(&bits, &weight, sizeof bits);
        out.push_back(bits);
    }
    return true;
}

void LandmarkUtils::get_standard_face_points(std::vector<float>& out) {
    out.clear();
    for (int n = 0; n < kSubsetPointCount; ++n) {
        // Same order as get_normalized_face_points, so the two outputs pair point for point.
        const float* point = face_model::kStandardFace[kSubset[n]];
        if (n == kSubsetBetweenBrows) {
            out.push_back(0.5f * (face_model::kStandardFace[kBrowInnerA][0] + face_model::kStandardFace[kBrowInnerB][0]));
            out.push_back(0.5f * (face_model::kStandardFace[kBrowInnerA][1] + face_model::kStandardFace[kBrowInnerB][1]));
        } else {
            out.push_back(point[0]);
            out.push_back(point[1]);
        }
    }
}

// Flattens the standard face's triangles into three ints per triangle, replacing the old contents.
void LandmarkUtils::get_standard_face_triangles(std::vector<int>& out) {
    out.clear();
    for (const auto& triangle : face_model::kStandardFaceTriangles) out.insert(out.end(), triangle, triangle + 3);
}

}  // namespace ae
