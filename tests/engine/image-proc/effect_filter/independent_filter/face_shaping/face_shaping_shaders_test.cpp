#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_shaders.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/gl_objects/gl_program.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"
#include "face_slots.h"
#include "shaping_reference.h"

namespace {

using ae::FaceShapingVariant;
using ae::test::face_slots;

class FaceShapingShadersTest : public ae::test::RenderContextTest {};

// The program is built as the filter builds it: compile and link status checked, the driver's text
// logged when either fails.
TEST_F(FaceShapingShadersTest, EveryVariantCompilesAndLinks) {
    const std::string trivial = "precision mediump float; varying vec2 v_tex_coord; "
                                "void main() { gl_FragColor = vec4(v_tex_coord, 0.0, 1.0); }";
    const struct {
        const char* name;
        FaceShapingVariant variant;
    } cases[] = {{"default", FaceShapingVariant::DEFAULT},
                 {"low precision", FaceShapingVariant::LOW_PRECISION},
                 {"table", FaceShapingVariant::TABLE}};
    on_gl([&] {
        for (const auto& c : cases) {
            for (const std::string& fragment : {trivial, ae::face_shaping_fragment_shader()}) {
                ae::test::LogCapture capture;
                std::unique_ptr<ae::GLProgram> program(
                    ae::GLProgram::create_by_shader_string(ae::face_shaping_vertex_shader(c.variant), fragment));
                EXPECT_NE(program, nullptr) << c.name;
                for (const auto& line : capture.lines()) ADD_FAILURE() << c.name << ": " << line.text;
            }
        }
    });
}

// The grid's vertex (row i, column j) lands on the centre of pixel (2j, 100 - 2i), rows counted from
// the bottom, so a pixel there reads the vertex's own moved coordinate; pixel (c, r) unmoved reads
// (c / 100, r / 100).
constexpr int kSize = 101;
constexpr int kGrid = 51;
// The moved coordinate in 8-bit levels, whole levels in red and green and their fractions in blue
// and alpha, so that a read-back resolves a small fraction of a level.
const char* const kCoordinateFragment =
    "precision highp float; varying vec2 v_tex_coord;\n"
    "void main() { vec2 c = clamp(v_tex_coord, 0.0, 1.0) * 255.0; gl_FragColor = vec4(floor(c) / 255.0, fract(c)); }";

// The coordinate a pixel holds, in levels: `axis` 0 for u, 1 for v.
double level(const uint8_t* pixel, int axis) { return pixel[axis] + pixel[axis + 2] / 255.0; }

struct Shaping {
    int face_count = 1;
    float nose_x = 0.5f;
    float eye_scale = 0.0f;
    float face_thin = 0.0f;
    float chin_height = 0.5f;
    float nose_y = 0.5f;
};

// Draws the shaping grid through the variant with a fragment shader that writes the moved texture
// coordinate as red and green; the RGBA pixels, bottom row first, or none when the program fails.
std::vector<uint8_t> draw_grid(FaceShapingVariant variant, const Shaping& shaping) {
    std::unique_ptr<ae::GLProgram> program(
        ae::GLProgram::create_by_shader_string(ae::face_shaping_vertex_shader(variant), kCoordinateFragment));
    if (!program) return {};
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glViewport(0, 0, kSize, kSize);

    program->use();
    program->set_uniform_value("mvp_matrix", ae::Matrix4());
    program->set_uniform_value("face_count", shaping.face_count);
    program->set_uniform_value("enable_detail_beauty", 1);
    program->set_uniform_value("global_scale_value", 1.0f);
    // Neutral sliders (two-sided ones at 0.5) but the eye scale; the custom values as the filter's
    // defaults.
    float intensities[36] = {shaping.eye_scale, shaping.face_thin, shaping.chin_height, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                             0.5f, 0.5f, 0.0f, 0.0f, kSize, kSize, 0.96f, 0.9f, 0.95f, 0.9f, 1.5f, 1.2f,
                             1.2f, 0.9f, 0.9f, 0.9f, 0.85f, 0.85f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 1.0f};
    program->set_uniform_value("intensities", 18, intensities, 2);
    program->set_uniform_value("screen_width", static_cast<float>(kSize));
    program->set_uniform_value("screen_height", static_cast<float>(kSize));
    std::vector<float> slots = face_slots(shaping.nose_x, shaping.nose_y);
    program->set_uniform_value("locations", 39, slots.data(), 2);

    std::vector<float> positions, coordinates;
    auto vertex = [&](int row, int column) {
        positions.insert(positions.end(), {-1.0f + (4.0f * column + 1.0f) / kSize, -1.0f + (4.0f * (50 - row) + 1.0f) / kSize});
        coordinates.insert(coordinates.end(), {0.02f * column, 1.0f - 0.02f * row});
    };
    for (int row = 0; row + 1 < kGrid; ++row) {
        for (int column = 0; column + 1 < kGrid; ++column) {
            for (const auto& corner : {std::make_pair(0, 0), std::make_pair(1, 0), std::make_pair(0, 1),
                                       std::make_pair(0, 1), std::make_pair(1, 0), std::make_pair(1, 1)}) {
                vertex(row + corner.first, column + corner.second);
            }
        }
    }
    const GLint position = program->get_attrib_location("position"), coordinate = program->get_attrib_location("tex_coord");
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(position);
    glEnableVertexAttribArray(coordinate);
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, positions.data());
    glVertexAttribPointer(coordinate, 2, GL_FLOAT, GL_FALSE, 0, coordinates.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size() / 2));
    glDisableVertexAttribArray(position);
    glDisableVertexAttribArray(coordinate);
    const std::vector<uint8_t> pixels = ae::test::read_pixels(0, 0, kSize, kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return pixels;
}

// The largest difference, in 8-bit levels, of any pixel from the coordinate it would read unmoved.
// The last row and column have their centres on the grid's top and right edges, which GL leaves to
// the neighbour that is not there.
int largest_move(FaceShapingVariant variant, const Shaping& shaping) {
    const std::vector<uint8_t> pixels = draw_grid(variant, shaping);
    if (pixels.empty()) return -1;
    int largest = 0;
    for (int row = 0; row + 1 < kSize; ++row) {
        for (int column = 0; column + 1 < kSize; ++column) {
            const uint8_t* pixel = &pixels[4 * (row * kSize + column)];
            const double u = column / 100.0 * 255.0, v = row / 100.0 * 255.0;
            largest = std::max(largest, static_cast<int>(std::lround(std::fabs(level(pixel, 0) - u))));
            largest = std::max(largest, static_cast<int>(std::lround(std::fabs(level(pixel, 1) - v))));
        }
    }
    return largest;
}

// Where nothing shapes, every pixel reads its own coordinate; a face shapes only with its nose
// centre inside the guard band, whose edge 0.03 belongs to it in the default variant only.
TEST_F(FaceShapingShadersTest, FacesShapeOnlyInsideTheNoseGuard) {
    const struct {
        const char* name;
        FaceShapingVariant variant;
        Shaping shaping;
        bool moves;
    } cases[] = {
        {"default, neutral sliders", FaceShapingVariant::DEFAULT, {1, 0.5f, 0.0f}, false},
        {"low precision, neutral sliders", FaceShapingVariant::LOW_PRECISION, {1, 0.5f, 0.0f}, false},
        {"table, nothing uploaded", FaceShapingVariant::TABLE, {1, 0.5f, 0.0f}, false},
        {"default, eye scale", FaceShapingVariant::DEFAULT, {1, 0.5f, 1.0f}, true},
        {"low precision, eye scale", FaceShapingVariant::LOW_PRECISION, {1, 0.5f, 1.0f}, true},
        {"default, no face counted", FaceShapingVariant::DEFAULT, {0, 0.5f, 1.0f}, false},
        {"default, nose at 0.02", FaceShapingVariant::DEFAULT, {1, 0.02f, 1.0f}, false},
        {"low precision, nose at 0.02", FaceShapingVariant::LOW_PRECISION, {1, 0.02f, 1.0f}, false},
        {"default, nose at 0.03", FaceShapingVariant::DEFAULT, {1, 0.03f, 1.0f}, true},
        {"low precision, nose at 0.03", FaceShapingVariant::LOW_PRECISION, {1, 0.03f, 1.0f}, false},
    };
    on_gl([&] {
        for (const auto& c : cases) {
            const int moved = largest_move(c.variant, c.shaping);
            ASSERT_GE(moved, 0) << c.name;
            if (c.moves) {
                EXPECT_GT(moved, 3) << c.name;
            } else {
                EXPECT_LE(moved, 1) << c.name;
            }
        }
    });
}

// Grid vertices near the eye corners, the jaw and the chin read the coordinate the formulas give on
// the CPU, to a tenth of a level (half a level for the low-precision variant, whose arithmetic the
// driver may carry out in half floats); vertices far from every slot keep their own.
TEST_F(FaceShapingShadersTest, ShapedVerticesReadTheCoordinateTheFormulasGive) {
    // (column, row) of grid vertices: twelve near the eye corners and the jaw, twelve about the chin
    // of a face drawn higher up, and three far from every slot.
    const std::vector<std::array<int, 2>> eyes_and_jaw = {{33, 12}, {37, 14}, {17, 12}, {13, 14}, {35, 10}, {15, 16},
                                                          {5, 35},  {45, 35}, {8, 43},  {42, 43}, {25, 47}, {2, 25}};
    const std::vector<std::array<int, 2>> chin = {{25, 42}, {22, 40}, {28, 40}, {25, 38}, {20, 38}, {30, 38},
                                                  {18, 36}, {32, 36}, {25, 44}, {23, 41}, {27, 41}, {25, 40}};
    const int far[][2] = {{1, 1}, {25, 1}, {49, 1}};
    const struct {
        const char* name;
        FaceShapingVariant variant;
        Shaping shaping;
        const std::vector<std::array<int, 2>>& near;
    } cases[] = {
        {"default, eye scale and face thin", FaceShapingVariant::DEFAULT, {1, 0.5f, 1.0f, 1.0f, 0.5f}, eyes_and_jaw},
        {"low precision, eye scale and face thin", FaceShapingVariant::LOW_PRECISION, {1, 0.5f, 1.0f, 1.0f, 0.5f},
         eyes_and_jaw},
        {"default, chin height", FaceShapingVariant::DEFAULT, {1, 0.5f, 0.0f, 0.0f, 0.2f, 0.75f}, chin},
        {"low precision, chin height", FaceShapingVariant::LOW_PRECISION, {1, 0.5f, 0.0f, 0.0f, 0.2f, 0.75f}, chin},
    };
    on_gl([&] {
        for (const auto& c : cases) {
            const std::vector<uint8_t> pixels = draw_grid(c.variant, c.shaping);
            ASSERT_FALSE(pixels.empty()) << c.name;
            ae::test::ShapingInput input;
            input.slots = face_slots(c.shaping.nose_x, c.shaping.nose_y);
            input.eye_scale = c.shaping.eye_scale, input.face_thin = c.shaping.face_thin;
            input.chin_height = c.shaping.chin_height;
            input.low_precision = c.variant == FaceShapingVariant::LOW_PRECISION;
            const ae::test::ShapingReference reference(input);
            int shaped = 0;
            auto check = [&](const std::array<int, 2>& vertex, bool expect_still) {
                const ae::test::ShapingPoint own{0.02 * vertex[0], 1.0 - 0.02 * vertex[1]};
                const ae::test::ShapingPoint moved = reference.shape(own);
                const uint8_t* pixel = &pixels[4 * ((100 - 2 * vertex[1]) * kSize + 2 * vertex[0])];
                const std::string where = std::string(c.name) + " at vertex (" + std::to_string(vertex[0]) + ", " +
                                          std::to_string(vertex[1]) + ")";
                const double tolerance = input.low_precision ? 0.5 : 0.1;
                EXPECT_NEAR(level(pixel, 0), std::clamp(moved.x, 0.0, 1.0) * 255.0, tolerance) << where;
                EXPECT_NEAR(level(pixel, 1), std::clamp(moved.y, 0.0, 1.0) * 255.0, tolerance) << where;
                const double levels = ae::test::length(moved - own) * 255.0;
                if (expect_still) {
                    EXPECT_LT(levels, 0.5) << where;
                }
                shaped += levels >= 3.0 ? 1 : 0;
            };
            for (const auto& vertex : c.near) check(vertex, false);
            // The comparison means something only where the shaping moves the vertices visibly.
            EXPECT_GE(shaped, 4) << c.name;
            for (const auto& vertex : far) check({vertex[0], vertex[1]}, true);
        }
    });
}

}  // namespace
