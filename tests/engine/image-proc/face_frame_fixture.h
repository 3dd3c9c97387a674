// Frames of synthetic faces for the landmark-driven filters: the faces are fed to the landmark
// store as the tracker feeds them, their painted frame is uploaded as the camera texture, and a
// filter runs one frame over it on the real render context.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/filter_framework/filter_fixture.h"
#include "support/synthetic_face.h"

namespace ae {
class Filter;
}

namespace ae::test {

class FaceFrameTest : public FilterGLTest {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    // Faces spread over the frame (none for 0), fed to the store, and their painted frame.
    void show_faces(int count);
    // The same for the faces of `faces`.
    void show(const SyntheticFaces& faces);
    // Render thread: one frame of `filter` over the painted frame; its output, row 0 first.
    std::vector<uint8_t> run(Filter& filter);

    // The pixel at frame position (x, y), in pixels, of an output of the frame's size.
    static Rgba pixel(const std::vector<uint8_t>& pixels, float x, float y);

    RgbaImage image;
    int64_t time_stamp = 0;
};

// Each channel within `tolerance` of the other's.
bool near(Rgba a, Rgba b, int tolerance = 2);
// The largest difference of any channel of two images of the same size.
int max_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace ae::test
