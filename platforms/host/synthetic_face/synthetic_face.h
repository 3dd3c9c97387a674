// A stand-in for the face tracker and the camera: faces built from the face model's neutral face,
// handed to the landmark store the way the tracker hands its results over, and the RGBA frame they
// were "tracked" in, painted so that each landmark role sits on a feature of a colour of its own.
// Landmark-driven code can then be checked by what it draws, with no tracker and no camera, and the
// demo plays on the same face the tests check.
//
// Frame coordinates are pixels with y growing with the image row: row r of the image is frame y = r,
// the order in which the camera frame is uploaded into its texture. The neutral face has y up, so a
// face placed upright has its brows at a larger y than its chin (SyntheticFaceSpec::up says which
// way a face stands).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/data/landmark.h"
#include "synthetic_face/tracked_faces.h"

namespace ae::synthetic {

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    bool operator==(const Rgba& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const Rgba& other) const { return !(*this == other); }
};

// The colours the painter uses besides the background and each face's skin.
namespace synthetic_colours {
constexpr Rgba kEyeWhite{250, 250, 250, 255};
constexpr Rgba kPupil{12, 12, 16, 255};
constexpr Rgba kBrow{40, 28, 20, 255};
// Ten skins far enough apart (28 or more in some channel) to tell faces apart by colour.
Rgba skin(int index);
// Lips are a darker, redder shade of the face's own skin.
Rgba lips_of(Rgba skin);
}  // namespace synthetic_colours

// Which way a face stands. kYUp: brows at a larger y than the chin, upright as GL shows a texture
// whose first row is its bottom. kRowsDown: brows at a smaller y, upright in an image file, whose
// first row is its top; the same face mirrored top to bottom, as a tracker reports a face upright in
// the camera image.
enum class FaceUp { kYUp, kRowsDown };
// The direction of the face's up along y.
constexpr float up_sign(FaceUp up) { return up == FaceUp::kYUp ? 1.0f : -1.0f; }

struct SyntheticFaceSpec {
    // The centre of the neutral face's unit square (which is its nose tip) in frame pixels, and the
    // side of that square in pixels.
    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float size = 0.0f;
    int64_t id = 0;
    // The head pose the tracker record reports, in degrees, as get_head_pose_angles reads it back
    // (pitch, yaw, roll). The points stay those of the upright front face whatever the pose, so the
    // same picture goes with every pose. The pose's translation puts the nose tip (the centre) on
    // the plane z = 0 where the engine's default perspective camera sees it in the frame, y up.
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    Rgba skin = synthetic_colours::skin(0);
    FaceUp up = FaceUp::kYUp;
};

// How the frame is painted around and on the faces.
struct SyntheticImageStyle {
    Rgba background{30, 80, 140, 255};
    // With an end colour the background is a smooth gradient from `background` at the first pixel
    // to the end colour at the last, along the diagonal, so that a smoothing pass leaves it as it is.
    std::optional<Rgba> background_end;
    // Fine grain on the skin, as a camera image has and skin smoothing removes: each skin pixel is
    // moved by up to this many levels, the same in every channel, in a pattern fixed to the face.
    // 0 paints flat skin.
    int skin_noise = 0;
};

// Tightly packed RGBA8 rows; row r holds frame y = r.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Rgba at(int column, int row) const;
    // The pixel under a point given as fractions of the frame, as the landmark store gives points.
    Rgba at_fraction(float x, float y) const;
};

class SyntheticFaces {
public:
    static constexpr int kMaxFaces = LandmarkUtils::kMaxFaces;

    SyntheticFaces(int frame_width, int frame_height);

    // False, adding nothing, for an eleventh face, a frame or size that is not positive, or a pose
    // no head can have: |yaw| of 90 degrees or more, or a pitch the store's reading cannot give at
    // that yaw (|tan(pitch)| above cos(yaw)).
    bool add_face(const SyntheticFaceSpec& spec);

    int frame_width() const { return _frame_width; }
    int frame_height() const { return _frame_height; }
    int face_count() const { return static_cast<int>(_specs.size()); }
    const SyntheticFaceSpec& spec(int face) const { return _specs.at(face); }
    // 190 landmarks in frame pixels.
    const std::vector<FacePoint3>& landmarks(int face) const { return _tracked.result.landmarks.at(face); }
    const FaceResult& result() const { return _tracked.result; }

    // Announces the frame size and hands the result over, as the tracker does for each frame.
    void feed(LandMark& store, int64_t time_stamp) const;

    RgbaImage draw(const SyntheticImageStyle& style = {}) const;

private:
    int _frame_width;
    int _frame_height;
    std::vector<SyntheticFaceSpec> _specs;
    TrackedFaces _tracked;
};

// `count` faces (1 to 10) for a frame, each centred in a cell of its own in a grid that fills the
// frame, with ids 1 to count and the skins in turn; front poses.
std::vector<SyntheticFaceSpec> spread_faces(int count, int frame_width, int frame_height);

// One face with id 1 in the middle of the frame, its square two thirds of the narrower side, with
// the given yaw, handed to the store for time stamp 1 and made the current frame's. False when the
// face cannot be added.
bool feed_centred_face(LandMark& store, int frame_width, int frame_height, float yaw = 0.0f);

}  // namespace ae::synthetic
