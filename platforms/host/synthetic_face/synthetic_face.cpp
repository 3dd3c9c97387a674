#include "synthetic_face/synthetic_face.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/base/data/face_model_tables.h"
#include "engine/log/constants.h"

namespace ae::synthetic {
namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;

// Landmarks past the face-model table's rows, where the model's generator puts them: cheek points
// 151 to 156 and the mid forehead 157. Landmarks 158 to 189 are tracker points the dense mesh
// replaces by its own; the generator lines them up on the mid line from below the chin.
constexpr float kPastTheTable[][2] = {{0.28f, 0.33f}, {0.72f, 0.33f}, {0.37f, 0.19f}, {0.63f, 0.19f},
                                      {0.31f, 0.37f}, {0.69f, 0.37f}, {0.50f, 0.93f}};
constexpr int kFirstMidLine = face_model::kStandardFaceRows + 7;

// Landmark i of the neutral face, in the model's unit square with y up.
void neutral_landmark(int i, float& x, float& y) {
    if (i < face_model::kStandardFaceRows) {
        x = face_model::kStandardFace[i][0], y = face_model::kStandardFace[i][1];
    } else if (i < kFirstMidLine) {
        x = kPastTheTable[i - face_model::kStandardFaceRows][0], y = kPastTheTable[i - face_model::kStandardFaceRows][1];
    } else {
        x = 0.5f, y = 0.02f + 0.005f * static_cast<float>(i - kFirstMidLine);
    }
}

// The sine of the x rotation whose reading by the store is `pitch` at `yaw`. The store reads the x
// angle as atan2(m[6] / cos(yaw), m[15] / cos(yaw)), and m[15] of a rigid pose is the homogeneous
// 1, so a rigid matrix with x rotation p reads as atan(sin(p) * cos(yaw)), not as p. The pose stays
// rigid and takes the x rotation that reads as asked; a value beyond +-1 means none does.
double x_rotation_sine(double yaw, double pitch) { return std::tan(pitch * kRadians) / std::cos(yaw * kRadians); }

// Where a tracker puts the head: the nose tip (the centre of the face's square) on the plane z = 0,
// at the point that the engine's default perspective camera shows at that pixel of the frame,
// with y up (row 0 is the top of the picture).
void head_translation(const SyntheticFaceSpec& spec, int frame_width, int frame_height, float (&m)[16]) {
    const double half_height = Constants::default_camera_distance * std::tan(0.5 * Constants::default_camera_fov * kRadians);
    const double half_width = half_height * frame_width / frame_height;
    m[12] = static_cast<float>((2.0 * spec.centre_x / frame_width - 1.0) * half_width);
    m[13] = static_cast<float>((1.0 - 2.0 * spec.centre_y / frame_height) * half_height);
    m[14] = 0.0f;
}

// The rotation Rz(roll) * Ry(yaw) * Rx(p), column by column (memory order of the tracker's matrix),
// with no translation.
void head_pose(const SyntheticFaceSpec& spec, float (&m)[16]) {
    const double sp = x_rotation_sine(spec.yaw, spec.pitch), cp = std::sqrt(1.0 - sp * sp);
    const double sy = std::sin(spec.yaw * kRadians), cy = std::cos(spec.yaw * kRadians);
    const double sr = std::sin(spec.roll * kRadians), cr = std::cos(spec.roll * kRadians);
    const double r[3][3] = {{cr * cy, cr * sy * sp - sr * cp, cr * sy * cp + sr * sp},
                            {sr * cy, sr * sy * sp + cr * cp, sr * sy * cp - cr * sp},
                            {-sy, cy * sp, cy * cp}};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            const double value = column < 3 && row < 3 ? r[row][column] : (column == row ? 1.0 : 0.0);
            m[column * 4 + row] = static_cast<float>(value);
        }
    }
}

bool is_valid(const SyntheticFaceSpec& spec) {
    for (float value : {spec.centre_x, spec.centre_y, spec.size, spec.yaw, spec.pitch, spec.roll}) {
        if (!std::isfinite(value)) return false;
    }
    return spec.size > 0.0f && std::fabs(spec.yaw) < 90.0f && std::fabs(spec.pitch) < 90.0f &&
           std::fabs(x_rotation_sine(spec.yaw, spec.pitch)) <= 1.0;
}

}  // namespace

SyntheticFaces::SyntheticFaces(int frame_width, int frame_height)
    : _frame_width(frame_width), _frame_height(frame_height) {}

bool SyntheticFaces::add_face(const SyntheticFaceSpec& spec) {
    if (_frame_width <= 0 || _frame_height <= 0 || face_count() >= kMaxFaces || !is_valid(spec)) return false;
    std::vector<FacePoint3> points;
    float left = spec.centre_x, right = spec.centre_x, bottom = spec.centre_y, top = spec.centre_y;
    for (int i = 0; i < LandmarkUtils::kLandmarkCount; ++i) {
        float x, y;
        neutral_landmark(i, x, y);
        const FacePoint3 point{spec.centre_x + (x - 0.5f) * spec.size,
                               spec.centre_y + up_sign(spec.up) * (y - 0.5f) * spec.size, 0.0f};
        left = std::min(left, point.x), right = std::max(right, point.x);
        bottom = std::min(bottom, point.y), top = std::max(top, point.y);
        points.push_back(point);
    }
    float pose[16];
    head_pose(spec, pose);
    head_translation(spec, _frame_width, _frame_height, pose);
    _tracked.add_face(spec.id, std::move(points), pose, {left, bottom, right - left, top - bottom, spec.roll});
    _specs.push_back(spec);
    return true;
}

void SyntheticFaces::feed(LandMark& store, int64_t time_stamp) const {
    const float width = static_cast<float>(_frame_width), height = static_cast<float>(_frame_height);
    store.set_frame_size(&width, &height);
    store.set_face_data(&_tracked.result, 0, 0, 0, time_stamp);
}

std::vector<SyntheticFaceSpec> spread_faces(int count, int frame_width, int frame_height) {
    std::vector<SyntheticFaceSpec> specs;
    if (count < 1 || count > SyntheticFaces::kMaxFaces || frame_width <= 0 || frame_height <= 0) return specs;
    // The grid whose cells are the largest squares the frame's shape allows.
    int columns = 1;
    float cell = 0.0f;
    for (int c = 1; c <= count; ++c) {
        const int rows = (count + c - 1) / c;
        const float side = std::min(static_cast<float>(frame_width) / c, static_cast<float>(frame_height) / rows);
        if (side > cell) cell = side, columns = c;
    }
    const int rows = (count + columns - 1) / columns;
    const float cell_width = static_cast<float>(frame_width) / columns;
    const float cell_height = static_cast<float>(frame_height) / rows;
    for (int face = 0; face < count; ++face) {
        SyntheticFaceSpec& spec = specs.emplace_back();
        spec.centre_x = (static_cast<float>(face % columns) + 0.5f) * cell_width;
        spec.centre_y = (static_cast<float>(face / columns) + 0.5f) * cell_height;
        // The drawn head reaches 0.56 of the size above its centre (the forehead) and 0.42 to
        // either side, so this keeps every head inside its cell.
        spec.size = 0.85f * cell;
        spec.id = face + 1;
        spec.skin = synthetic_colours::skin(face);
    }
    return specs;
}

bool feed_centred_face(LandMark& store, int frame_width, int frame_height, float yaw) {
    SyntheticFaces faces(frame_width, frame_height);
    SyntheticFaceSpec spec;
    spec.centre_x = frame_width * 0.5f;
    spec.centre_y = frame_height * 0.5f;
    spec.size = std::min(frame_width, frame_height) * 2.0f / 3.0f;
    spec.id = 1;
    spec.yaw = yaw;
    if (!faces.add_face(spec)) return false;
    faces.feed(store, 1);
    store.set_current_time_stamp(1);
    return true;
}

}  // namespace ae::synthetic
