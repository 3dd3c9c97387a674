// The GL shader: compile and link reports, attribute locations by vertex format, reloads that
// leave no program behind, and uniform descriptors.
#include "engine/rendering/direct-gl/shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/base/assets/asset.h"
#include "support/direct_gl_fixture.h"

namespace ae::test {
namespace {

// bones[1] is read so the array stays active; the fragment stage's float offsetRepeat is a
// declared uniform that a descriptor can be registered for.
constexpr const char* k_vertex =
    "attribute vec3 position; attribute vec3 normal; attribute vec2 texcoord;\n"
    "uniform mat4 World; uniform float bones[4];\n"
    "void main() { gl_Position = World * vec4(position + normal * bones[1], 1.0) + vec4(texcoord, 0.0, 0.0); }\n";
constexpr const char* k_fragment =
    "precision mediump float; uniform vec4 tint; uniform float offsetRepeat;\n"
    "void main() { gl_FragColor = tint * offsetRepeat; }\n";

class ShaderTest : public DirectGlTest {
protected:
    // Format 3 is the default, which is the format the attribute-location test pins.
    std::shared_ptr<Shader> make(const std::string& vertex, const std::string& fragment, int format = 3) {
        return ResourceManager::get_instance()->create_shader(dir.path() + "/s", format, vertex, fragment);
    }
};

// Per case, one stage is broken (a missing semicolon, then an undeclared name). The log must name
// that stage's own file, and no link may be reported.
TEST_F(ShaderTest, AFailedStageNamesItsOwnFileAndLeavesTheShaderUnavailable) {
    const struct {
        const char* vertex;
        const char* fragment;
        const char* file;
    } cases[] = {
        {"void main() { gl_Position = vec4(1.0) }", k_fragment, "/bad.vs"},
        {k_vertex, "void main() { gl_FragColor = nope; }", "/bad.fs"},
    };
    for (const auto& stage : cases) {
        SCOPED_TRACE(stage.file);
        dir.write_file("bad.vs", stage.vertex);
        dir.write_file("bad.fs", stage.fragment);
        // Cleared per case so the checks below see only this case's lines.
        log.clear();
        on_gl([&] {
            // With no sources given, the two files are read from disk at the base path with ".vs"
            // and ".fs" added.
            std::shared_ptr<Shader> shader = ResourceManager::get_instance()->create_shader(dir.path() + "/bad", 3);
            EXPECT_FALSE(shader->is_available());
        });
        EXPECT_TRUE(log.contains(std::string("Failed to compile vertex shader: ") + dir.path() + stage.file));
        EXPECT_FALSE(log.contains("Success link shader"));
    }
}

TEST_F(ShaderTest, AMissingSourceBuildsNothing) {
    on_gl([&] {
        std::shared_ptr<Shader> shader = ResourceManager::get_instance()->create_shader(dir.path() + "/absent", 0);
        EXPECT_FALSE(shader->is_available());
        EXPECT_TRUE(shader->get_active_uniforms().empty());
    });
    // The log names the vertex file it could not find.
    EXPECT_TRUE(log.contains("absent.vs"));
}

TEST_F(ShaderTest, AttributesTakeTheLocationsOfTheirVertexFormat) {
    on_gl([&] {
        std::shared_ptr<Shader> shader = make(k_vertex, k_fragment, 3);
        ASSERT_TRUE(shader->is_available());
        EXPECT_EQ(shader->get_attrib_location("position"), 0);
        // Format 3 fixes position at 0, texcoord at 1 and normal at 3.
        EXPECT_EQ(shader->get_attrib_location("normal"), 3);
        EXPECT_EQ(shader->get_attrib_location("texcoord"), 1);
        EXPECT_EQ(shader->get_name(), dir.path() + "/s");
        // The memory size is the byte length of the two sources added together.
        EXPECT_EQ(shader->get_memory_size(), std::string(k_vertex).size() + std::string(k_fragment).size());
    });
    EXPECT_TRUE(log.contains("Success link shader"));
}

TEST_F(ShaderTest, AnArrayIsListedByItsNameAndSettersReachTheProgram) {
    on_gl([&] {
        std::shared_ptr<Shader> shader = make(k_vertex, k_fragment);
        const std::vector<std::string>& names = shader->get_active_uniforms();
        // GL lists an active array as "bones[0]", but the shader lists it under its plain name.
        EXPECT_NE(std::find(names.begin(), names.end(), "bones"), names.end());
        // Unbinding first shows that set_vec4 makes the shader's program current on its own.
        glUseProgram(0);
        const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        shader->set_vec4("tint", tint);
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(GLuint(current), shader->get_program());
        float read[4] = {};
        glGetUniformfv(shader->get_program(), shader->get_uniform_location("tint"), read);
        EXPECT_EQ(std::vector<float>(read, read + 4), std::vector<float>(tint, tint + 4));
        EXPECT_EQ(shader->get_uniform_location("missing"), -1);
    });
}

// Each round first looks up tint, then reloads. Tint set after ten reloads must reach the current
// program, so locations learnt from an old program are not reused.
TEST_F(ShaderTest, ReloadsDeleteTheOldProgramsAndForgetWhatWasLearntOfThem) {
    on_gl([&] {
        // GL hands a deleted name out again, so the programs alive are counted instead.
        const auto live_programs = [] {
            int live = 0;
            // Probes only names 1 to 255, which is enough for the few programs these tests make.
            for (GLuint name = 1; name < 256; ++name) live += glIsProgram(name) ? 1 : 0;
            return live;
        };
        std::shared_ptr<Shader> shader = make(k_vertex, k_fragment);
        const int live = live_programs();
        for (int i = 0; i < 10; ++i) {
            const GLuint old_program = shader->get_program();
            shader->get_uniform_location("tint");
            shader->reload();
            ASSERT_TRUE(shader->is_available());
            // A reload may keep the same program name, but if it makes a new one, the old one must
            // be deleted.
            EXPECT_TRUE(old_program == shader->get_program() || !glIsProgram(old_program));
        }
        EXPECT_EQ(live_programs(), live);
        const float tint[4] = {1, 2, 3, 4};
        shader->set_vec4("tint", tint);
        float read[4] = {};
        glGetUniformfv(shader->get_program(), glGetUniformLocation(shader->get_program(), "tint"), read);
        EXPECT_EQ(read[3], 4.0f);
        const std::vector<std::string>& names = shader->get_active_uniforms();
        for (const char* name : {"tint", "World", "bones", "offsetRepeat"}) {
            // Ten reloads must not list any uniform more than once.
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
        }
    });
}

TEST_F(ShaderTest, DescriptorsNeedADeclaredUniformAndTheFirstOfANameWins) {
    const float first = 1, second = 2;
    on_gl([&] {
        std::shared_ptr<Shader> shader = make(k_vertex, k_fragment);
        // Returns 1 when registered; a repeated name or a uniform the program does not declare
        // returns 0, and the first pointer registered is the one kept.
        EXPECT_EQ(shader->add_uniform_descriptor({"offsetRepeat", 25, &first}), 1);
        EXPECT_EQ(shader->add_uniform_descriptor({"offsetRepeat", 25, &second}), 0);
        EXPECT_EQ(shader->add_uniform_descriptor({"undeclared", 25, &second}), 0);
        ASSERT_EQ(shader->get_uniform_descriptors().size(), 1u);
        EXPECT_EQ(shader->get_uniform_descriptors()[0].value, &first);
        // Removal goes by the address range the values lie in, here just &first.
        shader->remove_uniform_descriptors(&first, &first + 1);
        EXPECT_TRUE(shader->get_uniform_descriptors().empty());
    });
}

TEST_F(ShaderTest, DestructionDeletesTheProgram) {
    on_gl([&] {
        GLuint program = 0;
        {
            std::shared_ptr<Shader> shader = make(k_vertex, k_fragment);
            program = shader->get_program();
            EXPECT_TRUE(glIsProgram(program));
        }
        // Deleting the shader deleted its program, so the name is no longer a program.
        EXPECT_FALSE(glIsProgram(program));
    });
    EXPECT_TRUE(log.contains("glissue, Shader detor"));
}

}  // namespace
}  // namespace ae::test
