// A makeup layer drawn alone, as the makeup filter draws it: into a framebuffer that holds the
// synthetic face's frame, with the face's dense points, the layer's mesh and the frame as its
// background. Sample pixels are picked inside the mesh (triangle centres, with the texture
// coordinate there) and outside it, so that tests can compare against a CPU reference.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "filter_fixture.h"
#include "support/synthetic_face.h"

namespace ae {
class BaseMakeUp;
class TextureObject;
}  // namespace ae

namespace ae::test {

using Colour = std::array<float, 4>;
inline Colour from_bytes(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// A pixel of the frame inside a mesh, with the layer's texture coordinate ("uv", v flipped) there.
struct MeshSample {
    int column = 0;
    int row = 0;
    float u = 0.0f;
    float v = 0.0f;
    // The face points of the triangle it lies in and its weights there (the pixel centre).
    std::array<int, 3> points{};
    std::array<float, 3> weights{};
};

struct Mesh {
    std::vector<int> indices;
    std::vector<float> texcoords;
};

// The makeup clocks, stepped by hand and put back to the system clocks when the test ends.
struct DrivenClock {
    DrivenClock();
    ~DrivenClock();
    static long ticks;
    static long long milliseconds;
};

class MakeupGLTest : public FilterGLTest {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;

    void SetUp() override;
    void TearDown() override;

    // Render thread: builds the layer's program, hands it the points, the mesh and the background.
    void prepare(BaseMakeUp& layer, const Mesh& mesh);
    // Render thread: the frame with the layer drawn over it, row 0 first.
    std::vector<uint8_t> draw(BaseMakeUp& layer);
    // The same for a paint job that draws one or more layers itself.
    std::vector<uint8_t> render(const std::function<void()>& paint);
    // A pooled texture of one colour; render thread.
    static TextureObject* solid_texture(const Colour& colour);

    // `count` pixels well inside the mesh (the centres of its largest triangles on screen).
    std::vector<MeshSample> inside(const Mesh& mesh, int count = 8) const;
    // The same, keeping only those that `other` covers too.
    std::vector<MeshSample> inside_both(const Mesh& mesh, const Mesh& other, int count = 8) const;
    // Pixels of a coarse grid that no triangle of the mesh reaches.
    std::vector<MeshSample> outside(const Mesh& mesh) const;

    // Whether a triangle of the mesh holds the sample's pixel centre.
    bool covers(const Mesh& mesh, const MeshSample& sample) const;

    Colour frame_colour(const MeshSample& sample) const;
    // The frame sampled as a linearly filtered, edge-clamped texture at (x, y) in 0 to 1.
    Colour frame_at(float x, float y) const;
    static Colour pixel(const std::vector<uint8_t>& pixels, const MeshSample& sample);
    // Every channel of the drawn pixel within `tolerance` (in 0 to 255 steps) of `expected`.
    static void expect_colour(const std::vector<uint8_t>& pixels, const MeshSample& sample, const Colour& expected,
                              float tolerance);
    // Some channel of the drawn pixel differs from `before` by more than a rounding step.
    static void expect_changed(const std::vector<uint8_t>& pixels, const MeshSample& sample, const Colour& before);

    RgbaImage image;
    std::vector<float> points;

private:
    // Every triangle centre of the mesh on the frame, largest triangles first.
    std::vector<MeshSample> _all_inside(const Mesh& mesh) const;
    static std::vector<MeshSample> _first(const std::vector<MeshSample>& samples, int count);

    TextureObject* _background = nullptr;
    unsigned _framebuffer = 0;
    unsigned _target = 0;
    std::vector<unsigned> _buffers;
};

}  // namespace ae::test
