#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_shaders.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/gl_objects/gl_program.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::FaceShapingVariant;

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

}  // namespace
