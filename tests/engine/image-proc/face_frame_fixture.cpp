/*
 * Puts synthetic faces in front of a filter one frame at a time: show feeds the faces to the
 * landmark store under a new time stamp and paints their frame into image, and run uploads that
 * image as input 0, runs the filter once under the same stamp and returns what it drew. The free
 * helpers compare pixels and whole images with a tolerance.
 */
#include "face_frame_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/data/landmark.h"
#include "engine/filter_framework/filter.h"
#include "engine/gl_objects/texture_object.h"

namespace ae::test {

void FaceFrameTest::show_faces(int count) {
    SyntheticFaces faces(kWidth, kHeight);
    if (count > 0) {
        for (const SyntheticFaceSpec& spec : spread_faces(count, kWidth, kHeight)) ASSERT_TRUE(faces.add_face(spec));
    }
    show(faces);
}

void FaceFrameTest::show(const SyntheticFaces& faces) {
    // The stamp rises for each frame shown, and run passes it to update, so the filter sees the
    // frame its faces were fed with.
    ++time_stamp;
    faces.feed(*LandMark::get_instance(), time_stamp);
    image = faces.draw();
}

std::vector<uint8_t> FaceFrameTest::run(Filter& filter) {
    TextureObject* input = make_texture(image.width, image.height, image.pixels);
    CaptureTarget sink;
    filter.add_target(&sink);
    filter.set_input_texture_object(input, ROTATION_NONE, 0);
    filter.update(time_stamp);
    // The sink is detached and the input cleared before the texture is released, so the filter
    // keeps no pointer to either.
    filter.remove_target(&sink);
    filter.set_input_texture_object(nullptr, ROTATION_NONE, 0);
    input->release(true);
    return sink.pixels;
}

Rgba FaceFrameTest::pixel(const std::vector<uint8_t>& pixels, float x, float y) {
    // Positions are truncated and clamped into the frame, so a point on or past an edge reads the
    // border pixel; at() throws if the output is smaller than the frame.
    const int column = std::clamp(static_cast<int>(x), 0, kWidth - 1);
    const int row = std::clamp(static_cast<int>(y), 0, kHeight - 1);
    const uint8_t* p = &pixels.at((static_cast<size_t>(row) * kWidth + column) * 4);
    return {p[0], p[1], p[2], p[3]};
}

bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

int max_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // 256 is above any byte difference, so images of different sizes fail every tolerance.
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

}  // namespace ae::test
