// Shader descriptions on a real program: which shader a description names, and what its uniform
// list leaves in the program (read back from GL) and among the shader's built-in uniforms.
#include "engine/loader/shader_loader.h"

#include <GLES3/gl3.h>
#include <cJSON.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/rendering/direct-gl/shader.h"
#include "support/direct_gl_fixture.h"

namespace ae::test {
namespace {

// Every uniform feeds gl_Position, so none is dropped as inactive and glGetUniformLocation finds
// each one.
constexpr const char* k_vertex =
    "attribute vec3 position;\n"
    "uniform mat4 u_mvp; uniform mat4 u_modelview; uniform vec3 u_v3;\n"
    "void main() { gl_Position = u_modelview * u_mvp * vec4(position + u_v3, 1.0); }\n";
// u_i is a highp int so that 16777217 (2^24 + 1), which a float would round to 16777216, can only
// read back unchanged if it was set as an integer.
constexpr const char* k_fragment =
    "precision highp float; precision highp int;\n"
    "uniform float u_f; uniform int u_i; uniform vec4 u_v4;\n"
    "void main() { gl_FragColor = u_v4 * u_f + vec4(float(u_i)); }\n";

class ShaderLoaderTest : public DirectGlTest {
protected:
    void SetUp() override {
        DirectGlTest::SetUp();
        // The shaderName "probe" used below loads these two files from the fixture's directory.
        dir.write_file("probe.vs", k_vertex);
        dir.write_file("probe.fs", k_fragment);
    }
    void TearDown() override {
        // The last reference can delete the GL program, so it is dropped on the render context
        // before the base fixture tears down.
        on_gl([&] { shader.reset(); });
        DirectGlTest::TearDown();
    }

    // The description's shader, loaded on the render context; the text must parse.
    std::shared_ptr<Shader> load(const std::string& text) {
        cJSON* description = cJSON_Parse(text.c_str());
        EXPECT_NE(description, nullptr) << text;
        // The result is also kept in shader, which floats, integer and builtins all read. A text
        // that fails to parse still passes a null description to the loader.
        on_gl([&] { shader = ShaderLoader().load(description); });
        // The description is freed as soon as the load on the render context returns.
        cJSON_Delete(description);
        return shader;
    }
    // list is raw JSON array text and is spliced in unchanged.
    static std::string with_uniforms(const std::string& list) {
        return R"({"vertexType": "RM_P", "shaderName": "probe", "uniformList": )" + list + "}";
    }
    static std::string uniform(const char* name, const char* type, const char* value) {
        // The pieces are joined without escaping, so names and values must not contain quotes.
        return std::string(R"({"uniformName": ")") + name + R"(", "uniformType": ")" + type +
               R"(", "uniformValue": ")" + value + R"("})";
    }
    std::vector<float> floats(const char* name, int count) {
        // The buffer is prefilled with -1, sized for up to a mat4, and cut to count afterwards.
        std::vector<float> values(16, -1.0f);
        on_gl([&] { glGetUniformfv(shader->get_program(), glGetUniformLocation(shader->get_program(), name), values.data()); });
        values.resize(count);
        return values;
    }
    int integer(const char* name) {
        GLint value = -1;
        on_gl([&] { glGetUniformiv(shader->get_program(), glGetUniformLocation(shader->get_program(), name), &value); });
        return value;
    }
    std::vector<std::pair<std::string, int>> builtins() const {
        std::vector<std::pair<std::string, int>> result;
        // The pairs keep the descriptors' order. A descriptor registered from an address entry is
        // expected to hold no value pointer.
        for (const UniformDescriptor& d : shader->get_uniform_descriptors()) {
            result.emplace_back(d.name, d.code);
            EXPECT_EQ(d.value, nullptr);
        }
        return result;
    }

    // This is the shader loaded last, or fetched from the resource manager, and shared by the
    // helpers above.
    std::shared_ptr<Shader> shader;
};

TEST_F(ShaderLoaderTest, TheDescriptionNamesTheShader) {
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {R"({"shaderName": "probe", "uniformList": [{"uniformName": "u_f", "uniformType": "float", "uniformValue": "2"}]})", false},
        {R"({"vertexType": 3, "shaderName": "probe"})", false},
        {R"({"vertexType": "RM_P", "shaderName": 7, "shaderPath": "probe"})", true},
        {R"({"vertexType": "RM_P", "shaderName": "probe"})", true},
        {R"({"vertexType": "RM_P"})", false},
    };
    // A description without vertexType, or with a non-string vertexType, yields no shader. A
    // non-string shaderName together with shaderPath "probe" still finds it, but a missing
    // shaderName does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::shared_ptr<Shader> result = load(c.text);
        ASSERT_EQ(result != nullptr, c.found);
        if (result) {
            EXPECT_TRUE(result->is_available());
            // A found shader is the very one the resource manager holds under "probe" at index 0.
            EXPECT_EQ(result, ResourceManager::get_instance()->get_resource<Shader>("probe", 0));
        }
    }
    // The first case carried a uniform list, but without vertexType it loaded nothing, so u_f
    // keeps the GL default of 0.
    on_gl([&] { shader = ResourceManager::get_instance()->get_resource<Shader>("probe", 0); });
    EXPECT_EQ(floats("u_f", 1), std::vector<float>{0.0f}) << "a description without vertex type sets nothing";
}

TEST_F(ShaderLoaderTest, AnEmptyListIsLoggedOnceAndChangesNothing) {
    ASSERT_NE(load(with_uniforms("[]")), nullptr);
    EXPECT_EQ(log.matching("'uniformList' in json is empty").size(), 1u);
    EXPECT_TRUE(builtins().empty());
    log.clear();
    // A description with no uniformList at all logs nothing about it. Only an empty list is
    // reported.
    ASSERT_NE(load(R"({"vertexType": "RM_P", "shaderName": "probe"})"), nullptr);
    EXPECT_FALSE(log.contains("uniformList"));
}

TEST_F(ShaderLoaderTest, ConstantUniformsReachTheProgram) {
    // Type names are trimmed and matched regardless of case, and vector values are split on commas
    // with or without spaces.
    const std::string list = "[" + uniform("u_f", "float", "2.5") + "," + uniform("u_i", "int", "16777217") + "," +
                             uniform("u_v3", " Vec3 ", "1, 2,3") + "," + uniform("u_v4", "VEC4", "0.5,0.25,0,1") + "]";
    ASSERT_NE(load(with_uniforms(list)), nullptr);
    EXPECT_EQ(floats("u_f", 1), std::vector<float>{2.5f});
    EXPECT_EQ(integer("u_i"), 16777217) << "an int is set as written";
    EXPECT_EQ(floats("u_v3", 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(floats("u_v4", 4), (std::vector<float>{0.5f, 0.25f, 0, 1}));
}

TEST_F(ShaderLoaderTest, EntriesThatCannotApplyLeaveTheProgramAlone) {
    // One entry has no type, one has no value and one has the unsupported mat3. Of the two u_f
    // entries the later one wins, so "abc" gives 0 and not the earlier 2.
    const std::string list = "[" + uniform("u_f", "float", "2") + "," +
                             R"({"uniformName": "u_i", "uniformValue": "5"},)"
                             R"({"uniformName": "u_v4", "uniformType": "vec4"},)"
                             R"({"uniformName": "u_v3", "uniformType": "mat3", "uniformValue": "1,1,1"},)" +
                             uniform("u_f", "float", "abc") + "]";
    ASSERT_NE(load(with_uniforms(list)), nullptr);
    EXPECT_EQ(floats("u_f", 1), std::vector<float>{0.0f}) << "a text without a number sets 0";
    EXPECT_EQ(integer("u_i"), 0);
    EXPECT_EQ(floats("u_v4", 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(floats("u_v3", 3), (std::vector<float>{0, 0, 0}));
}

TEST_F(ShaderLoaderTest, AddressEntriesRegisterBuiltInUniforms) {
    // The lowercase "ar_modelview" is still recognised. AR_NOWHERE is logged once and not
    // registered, and u_unused, which no shader declares, is left out. The later valid u_mvp entry
    // is the one kept.
    const std::string list = "[" + uniform("u_modelview", "address", "ar_modelview") + "," +
                             uniform("u_mvp", "address", "AR_NOWHERE") + "," +
                             uniform("u_unused", "address", "AR_MVP") + "," +
                             uniform("u_mvp", "address", "AR_MVP") + "]";
    ASSERT_NE(load(with_uniforms(list)), nullptr);
    EXPECT_EQ(builtins(), (std::vector<std::pair<std::string, int>>{{"u_modelview", 18}, {"u_mvp", 2}}));
    EXPECT_EQ(log.matching("invalid uniform type AR_NOWHERE").size(), 1u);
}

TEST(ShaderLoaderTables, NamesGiveTheirCodes) {
    // A plain TEST has no fixture, so it captures its own log.
    LogCapture log;
    const struct {
        const char* name;
        int vertex_type;
        int builtin;
    } cases[] = {
        {"RM_P_C_T_TRANS", 14, 2},
        {" rm_p_n_tangent_binormal_t_bw_bifloat ", 12, 2},
        {"RM_P", 0, 2},
        {"AR_MATRIX_PALETTE", 0, 15},
        {"ar_camerafar", 0, 6},
        {nullptr, 0, 2},
    };
    // Names are trimmed and matched regardless of case. An unknown or null name gets vertex code 0
    // and built-in code 2, the same codes that RM_P and AR_MVP map to.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        EXPECT_EQ(ShaderLoader::get_vertex_type_code(c.name), c.vertex_type);
        EXPECT_EQ(ShaderLoader::get_builtin_uniform_code(c.name), c.builtin);
    }
    // Each lookup logs only the names its own table lacks, so the valid vertex type RM_P_C_T_TRANS
    // raises no vertex-type message.
    EXPECT_TRUE(log.contains("invalid vertex type AR_MATRIX_PALETTE"));
    EXPECT_TRUE(log.contains("invalid uniform type RM_P_C_T_TRANS"));
    EXPECT_FALSE(log.contains("invalid vertex type RM_P_C_T_TRANS"));
}

}  // namespace
}  // namespace ae::test
