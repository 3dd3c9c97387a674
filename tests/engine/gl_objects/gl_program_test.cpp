/*
 * Exercises GLProgram against a live GL context. Each test runs its GL work inside on_gl and
 * builds programs from the inline GLSL below with create_by_shader_string. Results are checked
 * through GL's own queries (glGetUniform*, GL_CURRENT_PROGRAM, glIsProgram, pixel reads) rather
 * than only through GLProgram's accessors. The draw test relies on a uniform setter having made
 * the program current, because nothing else in it calls glUseProgram. Error-path tests capture the
 * log and check the single line that a failed compile or link writes.
 */
#include "engine/gl_objects/gl_program.h"

#include <functional>

#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::GLProgram;
using ae::test::RenderContextTest;

// Only two floats are fed per vertex, so GL fills z with 0 and w with 1, and the quad's
// coordinates land directly in clip space.
const char* k_quad_vertex = "attribute vec4 position; void main() { gl_Position = position; }";
// Paints every fragment with the one uniform "color", which both the draw test and the
// current-program test set.
const char* k_color_fragment = "precision mediump float; uniform vec4 color; void main() { gl_FragColor = color; }";

// Every uniform kind the setters reach; each is used so that none is optimised away.
const char* k_all_uniforms_fragment =
    "precision highp float;\n"
    "uniform int i1; uniform float f1; uniform vec2 v2; uniform vec3 v3; uniform vec4 v4;\n"
    "uniform mat3 m3; uniform mat4 m4;\n"
    "uniform int ia1[2]; uniform ivec2 ia2[2]; uniform ivec3 ia3; uniform ivec4 ia4;\n"
    "uniform float fa1[3]; uniform vec2 fa2; uniform vec3 fa3; uniform vec4 fa4[2];\n"
    "void main() {\n"
    "  float s = float(i1) + f1 + v2.x + v3.x + v4.x + m3[0][0] + m4[0][0];\n"
    "  s += float(ia1[0] + ia1[1] + ia2[0].x + ia2[1].y + ia3.x + ia4.x);\n"
    "  s += fa1[0] + fa1[1] + fa1[2] + fa2.x + fa3.x + fa4[0].x + fa4[1].w;\n"
    "  gl_FragColor = vec4(s);\n"
    "}\n";

// Adds nothing to RenderContextTest and only names the group; its tests use the inherited on_gl
// and context.
class GLProgramTest : public RenderContextTest {};

// Renders into a 64x64 texture-backed framebuffer so the result can be read back without a window.
TEST_F(GLProgramTest, ProgramFromValidTextDrawsAQuad) {
    on_gl([] {
        GLProgram* program = GLProgram::create_by_shader_string(k_quad_vertex, k_color_fragment);
        ASSERT_NE(program, nullptr);
        GLuint texture = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Passing nullptr allocates storage with undefined contents; the clear below gives every
        // texel a known value before drawing.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // The viewport must match the 64x64 target, so clip-space x from -1 to 0 covers exactly
        // columns 0 to 31.
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);

        // The left half of the target: x from -1 to 0 in clip space.
        const float quad[] = {-1, -1, 0, -1, -1, 1, 0, 1};
        const int position = program->get_attrib_location("position");
        ASSERT_GE(position, 0);
        // Besides storing the colour, this makes the program current, which the draw below depends
        // on. The green component of 0.5 becomes 128 in the 8-bit target (0.5 × 255 = 127.5,
        // rounded), which is the value the readback expects.
        program->set_uniform_value("color", ae::Vector4(1.0f, 0.5f, 0.0f, 1.0f));
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        // Stride 0 with a null offset reads tightly packed x,y pairs from the start of the bound
        // buffer.
        glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(position);
        // The strip (-1,-1), (0,-1), (-1,1), (0,1) forms two triangles that cover the left half
        // and nothing else.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(position);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);

        // The left 32 columns carry the uniform colour, and the right 32 still hold the clear
        // colour.
        EXPECT_EQ(ae::test::read_pixels(0, 0, 32, 64), ae::test::solid(32 * 64, 255, 128, 0, 255));
        EXPECT_EQ(ae::test::read_pixels(32, 0, 32, 64), ae::test::solid(32 * 64, 0, 0, 0, 0));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        delete program;
    });
}

// Each case sets one uniform through a different overload and reads it back. A setter that picks
// the wrong GL call or component count shows up as a wrong value or as a GL error.
TEST_F(GLProgramTest, EveryTypedSetterReachesItsUniform) {
    on_gl([] {
        GLProgram* program = GLProgram::create_by_shader_string(k_quad_vertex, k_all_uniforms_fragment);
        ASSERT_NE(program, nullptr);
        const GLuint id = program->get_program_id();
        // The location is looked up on every read. An array element such as "fa1[2]" has a
        // location of its own, which is how later array elements are read.
        auto floats = [&](const char* name, int count) {
            std::vector<float> values(count);
            glGetUniformfv(id, glGetUniformLocation(id, name), values.data());
            return values;
        };
        auto ints = [&](const char* name, int count) {
            std::vector<int> values(count);
            glGetUniformiv(id, glGetUniformLocation(id, name), values.data());
            return values;
        };
        int ia1[] = {3, -4};
        int ia2[] = {1, 2, 3, 4};
        // ia3, ia4, fa2 and fa3 are single vectors, not arrays, so their cases pass a count of 1
        // with the component count equal to the vector width.
        int ia3[] = {5, 6, 7};
        int ia4[] = {8, 9, 10, 11};
        float fa1[] = {0.5f, 1.5f, 2.5f};
        float fa2[] = {-1, 1};
        float fa3[] = {0.25f, 0.5f, 0.75f};
        float fa4[] = {1, 2, 3, 4, 5, 6, 7, 8};
        const ae::Matrix4 m4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        const ae::Matrix3 m3(1, 2, 3, 4, 5, 6, 7, 8, 9);

        struct Case {
            const char* what;
            std::function<void()> set;
            std::function<bool()> check;
        };
        const Case cases[] = {
            {"int by name", [&] { program->set_uniform_value("i1", 42); }, [&] { return ints("i1", 1) == std::vector<int>{42}; }},
            {"int by location", [&] { program->set_uniform_value(program->get_uniform_location("i1"), -7); },
             [&] { return ints("i1", 1) == std::vector<int>{-7}; }},
            {"float", [&] { program->set_uniform_value("f1", 2.5f); }, [&] { return floats("f1", 1) == std::vector<float>{2.5f}; }},
            {"Vector2", [&] { program->set_uniform_value("v2", ae::Vector2(1, 2)); },
             [&] { return floats("v2", 2) == std::vector<float>{1, 2}; }},
            {"Vector3", [&] { program->set_uniform_value("v3", ae::Vector3(1, 2, 3)); },
             [&] { return floats("v3", 3) == std::vector<float>{1, 2, 3}; }},
            {"Vector4", [&] { program->set_uniform_value("v4", ae::Vector4(1, 2, 3, 4)); },
             [&] { return floats("v4", 4) == std::vector<float>{1, 2, 3, 4}; }},
            // Storage order goes to GL untransposed: GL reads it column after column too.
            {"Matrix3", [&] { program->set_uniform_value("m3", m3); },
             [&] { return floats("m3", 9) == std::vector<float>(m3.m, m3.m + 9); }},
            {"Matrix4", [&] { program->set_uniform_value("m4", m4); },
             [&] { return floats("m4", 16) == std::vector<float>(m4.m, m4.m + 16); }},
            {"int array, 1 component", [&] { program->set_uniform_value("ia1", 2, ia1, 1); },
             [&] { return ints("ia1[0]", 1) == std::vector<int>{3} && ints("ia1[1]", 1) == std::vector<int>{-4}; }},
            {"int array, 2 components", [&] { program->set_uniform_value("ia2", 2, ia2, 2); },
             [&] { return ints("ia2[0]", 2) == std::vector<int>{1, 2} && ints("ia2[1]", 2) == std::vector<int>{3, 4}; }},
            {"int array, 3 components", [&] { program->set_uniform_value("ia3", 1, ia3, 3); },
             [&] { return ints("ia3", 3) == std::vector<int>{5, 6, 7}; }},
            {"int array, 4 components", [&] { program->set_uniform_value("ia4", 1, ia4, 4); },
             [&] { return ints("ia4", 4) == std::vector<int>{8, 9, 10, 11}; }},
            {"float array, 1 component", [&] { program->set_uniform_value("fa1", 3, fa1, 1); },
             [&] { return floats("fa1[2]", 1) == std::vector<float>{2.5f}; }},
            {"float array, 2 components", [&] { program->set_uniform_value("fa2", 1, fa2, 2); },
             [&] { return floats("fa2", 2) == std::vector<float>{-1, 1}; }},
            {"float array, 3 components", [&] { program->set_uniform_value("fa3", 1, fa3, 3); },
             [&] { return floats("fa3", 3) == std::vector<float>{0.25f, 0.5f, 0.75f}; }},
            {"float array, 4 components", [&] { program->set_uniform_value("fa4", 2, fa4, 4); },
             [&] { return floats("fa4[1]", 4) == std::vector<float>{5, 6, 7, 8}; }},
        };
        // glGetError is checked right after each set, so any error flag is charged to that setter
        // and not to the readback that follows.
        for (const Case& c : cases) {
            c.set();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
            EXPECT_TRUE(c.check()) << c.what;
        }
        delete program;
    });
}

// Seeds fa1 with 9s so that any stray write by the rejected calls would be visible afterwards.
TEST_F(GLProgramTest, OtherComponentCountsAndUnknownNamesSetNothing) {
    on_gl([] {
        GLProgram* program = GLProgram::create_by_shader_string(k_quad_vertex, k_all_uniforms_fragment);
        ASSERT_NE(program, nullptr);
        float start[] = {9, 9, 9};
        program->set_uniform_value("fa1", 3, start, 1);
        float other[] = {1, 2, 3, 4, 5};
        int ints[] = {1, 2, 3, 4, 5};
        // Component counts 0 and 5 lie outside 1 to 4. The test expects neither to change a
        // uniform or raise a GL error.
        for (int components : {0, 5}) {
            program->set_uniform_value("fa1", 1, other, components);
            program->set_uniform_value("ia1", 1, ints, components);
        }
        // An unknown uniform name must not raise a GL error either.
        program->set_uniform_value("no_such_uniform", 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        float value = 0;
        glGetUniformfv(program->get_program_id(), glGetUniformLocation(program->get_program_id(), "fa1[0]"), &value);
        // fa1[0] still holding 9 shows that the 5-component float call wrote nothing.
        EXPECT_EQ(value, 9.0f);
        delete program;
    });
}

// Programs are created in one on_gl call and checked from outside it, comparing the context's
// bookkeeping with GL's own current program.
TEST_F(GLProgramTest, SettersMakeTheProgramCurrentOnTheRenderContext) {
    GLProgram* first = nullptr;
    GLProgram* second = nullptr;
    on_gl([&] {
        first = GLProgram::create_by_shader_string(k_quad_vertex, k_color_fragment);
        second = GLProgram::create_by_shader_string(k_quad_vertex, k_color_fragment);
    });
    // Reads GL_CURRENT_PROGRAM on the GL thread, giving the driver's view to set beside
    // get_active_shader_program.
    auto current = [&] {
        GLint id = 0;
        on_gl([&] { glGetIntegerv(GL_CURRENT_PROGRAM, &id); });
        return static_cast<unsigned>(id);
    };
    on_gl([&] { first->set_uniform_value("color", ae::Vector4(0, 0, 0, 1)); });
    // The setter also records the program on the context, not only in GL.
    EXPECT_EQ(context->get_active_shader_program(), first);
    EXPECT_EQ(current(), first->get_program_id());
    on_gl([&] { second->set_uniform_value("color", ae::Vector4(0, 0, 0, 1)); });
    EXPECT_EQ(current(), second->get_program_id());
    // Asking for no program while one is current leaves none current.
    on_gl([&] { context->set_active_shader_program(nullptr); });
    EXPECT_EQ(context->get_active_shader_program(), nullptr);
    EXPECT_EQ(current(), 0u);
    on_gl([&] {
        delete second;
        delete first;
    });
    // Deleting programs that are not current leaves the context still reporting none.
    EXPECT_EQ(context->get_active_shader_program(), nullptr);
}

// Each case must give a null program and exactly one log line: one compile failure per shader
// stage, and one link failure.
TEST_F(GLProgramTest, BadShaderTextGivesNullAndOneErrorLine) {
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* expected;
    };
    const Case cases[] = {
        {"vertex", "void main() { gl_Position = undeclared; }", k_color_fragment, "vertex shader does not compile: "},
        {"fragment", k_quad_vertex, "void main() { gl_FragColor = vec4(1.0) + ; }", "fragment shader does not compile: "},
        // Compiles alone, but the fragment reads a varying that the vertex shader never writes.
        {"link", k_quad_vertex, "precision mediump float; varying vec4 v; void main() { gl_FragColor = v; }",
         "program does not link: "},
    };
    for (const Case& c : cases) {
        // A fresh capture per case keeps lines from an earlier case out of the count.
        ae::test::LogCapture capture;
        GLProgram* program = nullptr;
        on_gl([&] { program = GLProgram::create_by_shader_string(c.vertex, c.fragment); });
        EXPECT_EQ(program, nullptr) << c.what;
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].priority, 6) << c.what;
        EXPECT_EQ(lines[0].tag, "[Shader]") << c.what;
        // rfind with a start position of 0 is a starts-with test: the line must begin with
        // "(gl_program:".
        EXPECT_EQ(lines[0].text.rfind("(gl_program:", 0), 0u) << lines[0].text;
        const size_t at = lines[0].text.find(c.expected);
        ASSERT_NE(at, std::string::npos) << lines[0].text;
        // The compiler's or linker's own text follows, on the same line.
        EXPECT_GT(lines[0].text.size(), at + std::string(c.expected).size() + 1) << lines[0].text;
        // The first newline must be the last character, so the driver's message has to appear
        // without line breaks of its own.
        EXPECT_EQ(lines[0].text.find('\n'), lines[0].text.size() - 1) << lines[0].text;
    }
}

// Assigning one GLProgram to another shares the GL program. Deleting the original keeps it alive,
// and deleting the copy, the last holder, removes it.
TEST_F(GLProgramTest, SharedGlProgramGoesWithTheLastHandle) {
    on_gl([] {
        GLProgram* original = GLProgram::create_by_shader_string(k_quad_vertex, k_color_fragment);
        ASSERT_NE(original, nullptr);
        const unsigned id = original->get_program_id();
        auto* copy = new GLProgram();
        *copy = *original;
        delete original;
        EXPECT_TRUE(glIsProgram(id));
        EXPECT_EQ(copy->get_program_id(), id);
        delete copy;
        EXPECT_FALSE(glIsProgram(id));
    });
}

// A second successful init must leave a valid program and must not leave the first one alive under
// a different name.
TEST_F(GLProgramTest, RebuildingReplacesTheGlProgram) {
    on_gl([] {
        GLProgram program;
        ASSERT_TRUE(program._init_with_shader_string(k_quad_vertex, k_color_fragment));
        const unsigned first = program.get_program_id();
        ASSERT_TRUE(program._init_with_shader_string(k_quad_vertex, k_color_fragment));
        EXPECT_NE(program.get_program_id(), GLProgram::k_no_program);
        // GL may hand back the same name, so a reused id passes; otherwise the old program must no
        // longer exist.
        EXPECT_FALSE(glIsProgram(first) && first != program.get_program_id());
        // A failed rebuild leaves the handle without a program.
        ae::test::LogCapture capture;
        EXPECT_FALSE(program._init_with_shader_string("not glsl", k_color_fragment));
        // A failed rebuild resets the id to k_no_program.
        EXPECT_EQ(program.get_program_id(), GLProgram::k_no_program);
    });
}

// Before any probe, both framebuffer-fetch strings are empty.
TEST_F(GLProgramTest, FramebufferFetchProbeFindsTheExtensionOnce) {
    EXPECT_EQ(GLProgram::get_fb_fetch_header(), "");
    EXPECT_EQ(GLProgram::get_fb_fetch_color(), "");
    // Switches on info-level logging so the probe's one info line is captured.
    g_log_level_switch[LEVEL_INFO] = 1;
    ae::test::LogCapture capture;
    on_gl([] {
        // A stale error must not make the extension look absent.
        glBindTexture(0x1234, 0);
        // The probe is called twice, but only one log line is expected, so the second call neither
        // probes nor logs again.
        GLProgram::check_fb_fetch();
        GLProgram::check_fb_fetch();
    });
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "using ext_fb_fetch_header.");
    EXPECT_EQ(lines[0].tag, "[Shader]");
    EXPECT_EQ(lines[0].priority, 4);
    // After a successful probe, the header and the colour expression are filled in.
    EXPECT_EQ(GLProgram::get_fb_fetch_header(), "#extension GL_EXT_shader_framebuffer_fetch : enable\n");
    EXPECT_EQ(GLProgram::get_fb_fetch_color(), "gl_LastFragData[0]");
}

}  // namespace
