/*
 * Shared fixture for the makeup tests: a synthetic face drawn into an image and fed to the
 * landmark store, a background texture holding that image, and an offscreen target the layers draw
 * into. prepare gives a layer its program and GPU buffers, using the face's dense points as
 * vertices for any mesh. draw and render reset the target to the frame, paint, and read the pixels
 * back. The sampling helpers map mesh triangles to pixels, picking points inside a mesh with
 * interpolated texture coordinates or grid points clear of it, and the expect helpers compare the
 * read-back bytes with colours.
 */
#include "makeup_fixture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/base/data/landmark.h"
#include "engine/context/context.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_clock.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"

namespace ae::test {

// Static so the capture-free lambdas installed as the clock can read them; tests change them to
// move time.
long DrivenClock::ticks = 0;
long long DrivenClock::milliseconds = 0;

// Zeroes both counters and installs them as the makeup clock until the destructor resets it.
DrivenClock::DrivenClock() {
    ticks = 0;
    milliseconds = 0;
    set_makeup_clock({[] { return ticks; }, [] { return milliseconds; }});
}

DrivenClock::~DrivenClock() { reset_makeup_clock(); }

namespace {

// One mesh triangle in pixel coordinates, with its point indices and texture coordinates; v is
// flipped to run down the image.
struct Triangle {
    int points[3];
    float x[3];
    float y[3];
    float u[3];
    float v[3];
    // Half the absolute cross product of two edges.
    float area() const { return 0.5f * std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])); }
    // Barycentric weights of a point, or false when it lies outside.
    bool weights(float px, float py, float (&w)[3]) const {
        // d is twice the signed area, so a degenerate triangle contains nothing. Weights of
        // exactly 0 are accepted, so points on an edge count as inside.
        const float d = (y[1] - y[2]) * (x[0] - x[2]) + (x[2] - x[1]) * (y[0] - y[2]);
        if (d == 0.0f) return false;
        w[0] = ((y[1] - y[2]) * (px - x[2]) + (x[2] - x[1]) * (py - y[2])) / d;
        w[1] = ((y[2] - y[0]) * (px - x[2]) + (x[0] - x[2]) * (py - y[2])) / d;
        w[2] = 1.0f - w[0] - w[1];
        return w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f;
    }
};

std::vector<Triangle> triangles_of(const Mesh& mesh, const std::vector<float>& points, int width, int height) {
    std::vector<Triangle> out;
    // Indices are read three at a time; a trailing group of fewer than three is skipped.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        Triangle triangle{};
        for (int k = 0; k < 3; ++k) {
            const int n = mesh.indices[t + k];
            triangle.points[k] = n;
            // Points are normalised 0..1 pairs, two floats per index, scaled here to pixels.
            triangle.x[k] = points[2 * n] * width;
            triangle.y[k] = points[2 * n + 1] * height;
            triangle.u[k] = mesh.texcoords[2 * n];
            triangle.v[k] = 1.0f - mesh.texcoords[2 * n + 1];
        }
        out.push_back(triangle);
    }
    return out;
}

}  // namespace

void MakeupGLTest::SetUp() {
    FilterGLTest::SetUp();
    // One face centred at (120, 150) with size 160 and id 1; the dense points below are read for
    // face 0.
    SyntheticFaces faces(kWidth, kHeight);
    SyntheticFaceSpec spec;
    spec.centre_x = 120.0f;
    spec.centre_y = 150.0f;
    spec.size = 160.0f;
    spec.id = 1;
    ASSERT_TRUE(faces.add_face(spec));
    LandMark& store = *LandMark::get_instance();
    faces.feed(store, 1);
    // Set to the same 1 given to feed before the dense points are read.
    store.set_current_time_stamp(1);
    ASSERT_TRUE(store.get_dense_face_points(points, 0));
    image = faces.draw();
    on_gl([this] {
        // The background holds the face image. The target is an empty texture of the same size,
        // attached to the framebuffer that all drawing goes into.
        ASSERT_TRUE(upload_rgba_texture(image.pixels.data(), kWidth, kHeight, _background));
        glGenTextures(1, &_target);
        glBindTexture(GL_TEXTURE_2D, _target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _target, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    });
}

// Frees the GL objects inside on_gl before the base teardown, and clears the active program so no
// layer's program stays current.
void MakeupGLTest::TearDown() {
    on_gl([this] {
        if (_background) _background->release(true);
        _background = nullptr;
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteTextures(1, &_target);
        if (!_buffers.empty()) glDeleteBuffers(static_cast<int>(_buffers.size()), _buffers.data());
        _buffers.clear();
        context->set_active_shader_program(nullptr);
    });
    FilterGLTest::TearDown();
}

// Vertices come from the dense face points whatever the mesh, so mesh indices must refer to those
// points; texture coordinates come from the mesh.
void MakeupGLTest::prepare(BaseMakeUp& layer, const Mesh& mesh) {
    layer.init_program();
    unsigned buffers[3];
    glGenBuffers(3, buffers);
    // Names are kept so TearDown can delete them; each prepare adds three.
    _buffers.insert(_buffers.end(), buffers, buffers + 3);
    // Indices are widened to 32 bits for the element buffer.
    std::vector<uint32_t> indices(mesh.indices.begin(), mesh.indices.end());
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, points.size() * sizeof(float), points.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, mesh.texcoords.size() * sizeof(float), mesh.texcoords.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    layer.set_vertex_buffer(buffers[0]);
    layer.set_texcoord_buffer(buffers[1]);
    layer.set_index_buffer(buffers[2], static_cast<int>(indices.size()));
    layer.set_background_texture(_background);
}

// Each render first writes the undrawn face back into the target, so draws never build on one
// another.
std::vector<uint8_t> MakeupGLTest::render(const std::function<void()>& paint) {
    glBindTexture(GL_TEXTURE_2D, _target);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    paint();
    // Blending is switched off after painting, whatever paint left behind.
    glDisable(GL_BLEND);
    std::vector<uint8_t> pixels = read_pixels(0, 0, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

// The layer's program is made active first, even when it is null for an unbuilt layer.
std::vector<uint8_t> MakeupGLTest::draw(BaseMakeUp& layer) {
    return render([&] {
        context->set_active_shader_program(layer.get_program());
        layer.draw();
    });
}

// A 4 x 4 texture of one colour. Channels round to bytes, so 0.5 becomes 128.
TextureObject* MakeupGLTest::solid_texture(const Colour& colour) {
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); };
    TextureObject* texture = nullptr;
    const std::vector<uint8_t> pixels = solid(16, byte(colour[0]), byte(colour[1]), byte(colour[2]), byte(colour[3]));
    upload_rgba_texture(pixels.data(), 4, 4, texture);
    return texture;
}

// One sample per triangle, largest first, at the pixel holding the centroid. A triangle is skipped
// when that pixel falls off the frame or its centre lies outside the triangle, as with thin
// slivers. The texture coordinate is interpolated at the pixel centre, and the point indices and
// weights are kept for callers.
std::vector<MeshSample> MakeupGLTest::_all_inside(const Mesh& mesh) const {
    std::vector<Triangle> triangles = triangles_of(mesh, points, kWidth, kHeight);
    std::sort(triangles.begin(), triangles.end(), [](const Triangle& a, const Triangle& b) { return a.area() > b.area(); });
    std::vector<MeshSample> out;
    for (const Triangle& triangle : triangles) {
        MeshSample sample;
        sample.column = static_cast<int>((triangle.x[0] + triangle.x[1] + triangle.x[2]) / 3.0f);
        sample.row = static_cast<int>((triangle.y[0] + triangle.y[1] + triangle.y[2]) / 3.0f);
        if (sample.column < 0 || sample.row < 0 || sample.column >= kWidth || sample.row >= kHeight) continue;
        float w[3];
        if (!triangle.weights(sample.column + 0.5f, sample.row + 0.5f, w)) continue;
        sample.u = w[0] * triangle.u[0] + w[1] * triangle.u[1] + w[2] * triangle.u[2];
        sample.v = w[0] * triangle.v[0] + w[1] * triangle.v[1] + w[2] * triangle.v[2];
        for (int k = 0; k < 3; ++k) {
            sample.points[k] = triangle.points[k];
            sample.weights[k] = w[k];
        }
        out.push_back(sample);
    }
    return out;
}

// Takes the first count samples; when fewer exist it flags the test as failed but carries on with
// what there is.
std::vector<MeshSample> MakeupGLTest::_first(const std::vector<MeshSample>& samples, int count) {
    EXPECT_GE(static_cast<int>(samples.size()), count) << "too few triangles to sample";
    return {samples.begin(), samples.begin() + std::min<size_t>(count, samples.size())};
}

std::vector<MeshSample> MakeupGLTest::inside(const Mesh& mesh, int count) const {
    return _first(_all_inside(mesh), count);
}

// Samples of mesh whose pixel centre also lies in some triangle of other, still largest first.
std::vector<MeshSample> MakeupGLTest::inside_both(const Mesh& mesh, const Mesh& other, int count) const {
    std::vector<MeshSample> shared;
    for (const MeshSample& sample : _all_inside(mesh)) {
        if (covers(other, sample)) shared.push_back(sample);
    }
    return _first(shared, count);
}

bool MakeupGLTest::covers(const Mesh& mesh, const MeshSample& sample) const {
    for (const Triangle& triangle : triangles_of(mesh, points, kWidth, kHeight)) {
        float w[3];
        if (triangle.weights(sample.column + 0.5f, sample.row + 0.5f, w)) return true;
    }
    return false;
}

// Grid points every 16 pixels from (4, 4), with u and v left at zero.
std::vector<MeshSample> MakeupGLTest::outside(const Mesh& mesh) const {
    const std::vector<Triangle> triangles = triangles_of(mesh, points, kWidth, kHeight);
    std::vector<MeshSample> out;
    for (int row = 4; row < kHeight; row += 16) {
        for (int column = 4; column < kWidth; column += 16) {
            // A margin of a pixel around every triangle keeps edge pixels out.
            bool reached = false;
            for (const Triangle& triangle : triangles) {
                float w[3];
                // The offsets reach two pixels either side of the pixel centre, so grid points
                // within about two pixels of any triangle are left out.
                for (float dy : {-1.5f, 0.5f, 2.5f}) {
                    for (float dx : {-1.5f, 0.5f, 2.5f}) reached = reached || triangle.weights(column + dx, row + dy, w);
                }
                if (reached) break;
            }
            if (!reached) out.push_back({column, row, 0.0f, 0.0f});
        }
    }
    EXPECT_FALSE(out.empty()) << "the mesh covers the whole frame";
    return out;
}

Colour MakeupGLTest::frame_colour(const MeshSample& sample) const {
    const Rgba c = image.at(sample.column, sample.row);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Bilinear sample of the frame at normalised x, y, with texel centres at half-pixel offsets and
// edges clamped, in the manner of linear texture filtering.
Colour MakeupGLTest::frame_at(float x, float y) const {
    const float fx = x * kWidth - 0.5f;
    const float fy = y * kHeight - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0;
    const float ty = fy - y0;
    auto texel = [&](int column, int row) {
        return image.at(std::clamp(column, 0, kWidth - 1), std::clamp(row, 0, kHeight - 1));
    };
    Colour out{};
    for (int c = 0; c < 4; ++c) {
        auto channel = [&](const Rgba& p) { return (c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a) / 255.0f; };
        const float top = channel(texel(x0, y0)) * (1 - tx) + channel(texel(x0 + 1, y0)) * tx;
        const float bottom = channel(texel(x0, y0 + 1)) * (1 - tx) + channel(texel(x0 + 1, y0 + 1)) * tx;
        out[c] = top * (1 - ty) + bottom * ty;
    }
    return out;
}

Colour MakeupGLTest::pixel(const std::vector<uint8_t>& pixels, const MeshSample& sample) {
    const size_t at = (static_cast<size_t>(sample.row) * kWidth + sample.column) * 4;
    return {pixels[at] / 255.0f, pixels[at + 1] / 255.0f, pixels[at + 2] / 255.0f, pixels[at + 3] / 255.0f};
}

// Tolerance is in byte levels and applies to all four channels, alpha included.
void MakeupGLTest::expect_colour(const std::vector<uint8_t>& pixels, const MeshSample& sample, const Colour& expected,
                                 float tolerance) {
    const Colour drawn = pixel(pixels, sample);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(drawn[c] * 255.0f, expected[c] * 255.0f, tolerance)
            << "channel " << c << " at (" << sample.column << ", " << sample.row << ")";
    }
}

// Passes when any channel, alpha included, moved more than 4 levels.
void MakeupGLTest::expect_changed(const std::vector<uint8_t>& pixels, const MeshSample& sample, const Colour& before) {
    const Colour drawn = pixel(pixels, sample);
    float largest = 0.0f;
    for (int c = 0; c < 4; ++c) largest = std::max(largest, std::fabs(drawn[c] - before[c]) * 255.0f);
    EXPECT_GT(largest, 4.0f) << "unchanged at (" << sample.column << ", " << sample.row << ")";
}

}  // namespace ae::test
