// The render system's light upload into a material's shader, and the matrix-derived descriptor
// codes, read back with glGetUniform.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/direct-gl/uniform_codes.h"
#include "engine/rendering/render/render_queue.h"
#include "support/direct_gl_fixture.h"

namespace ae::test {
namespace {

// The vertex shader uses no uniforms, so every uniform under test lives in the fragment shader.
constexpr const char* k_vertex = "attribute vec3 position; void main() { gl_Position = vec4(position, 1.0); }\n";
// Every uniform feeds the output so the linker keeps it active; glGetUniformLocation returns -1
// for a uniform that was optimised away.
constexpr const char* k_fragment =
    "precision highp float;\n"
    "struct DirectionalLight { vec3 direction; vec3 color; };\n"
    "struct PointLight { vec3 position; vec3 color; float distance; float decay; };\n"
    "struct SpotLight { vec3 position; vec3 direction; vec3 color; float distance; float decay; float coneCos;"
    " float penumbraCos; };\n"
    "struct HemisphereLight { vec3 direction; vec3 skyColor; vec3 groundColor; };\n"
    "uniform DirectionalLight directionalLights[2]; uniform PointLight pointLights[2];\n"
    "uniform SpotLight spotLights[1]; uniform HemisphereLight hemisphereLights[1];\n"
    "uniform vec3 ambientLightColor; uniform float ambientLightIntensity;\n"
    "uniform int directionalLightCount, pointLightCount, spotLightCount;\n"
    "uniform vec3 cameraPosition; uniform mat4 bones[2];\n"
    "void main() {\n"
    "  vec3 c = ambientLightColor * ambientLightIntensity + cameraPosition + bones[1][0].xyz;\n"
    "  for (int i = 0; i < 2; ++i) c += directionalLights[i].direction + directionalLights[i].color;\n"
    "  for (int i = 0; i < 2; ++i) c += pointLights[i].position + pointLights[i].color\n"
    "    + vec3(pointLights[i].distance, pointLights[i].decay, 0.0);\n"
    "  c += spotLights[0].position + spotLights[0].direction + spotLights[0].color\n"
    "    + vec3(spotLights[0].distance, spotLights[0].decay, spotLights[0].coneCos + spotLights[0].penumbraCos);\n"
    "  c += hemisphereLights[0].direction + hemisphereLights[0].skyColor + hemisphereLights[0].groundColor;\n"
    "  gl_FragColor = vec4(c, float(directionalLightCount + pointLightCount + spotLightCount));\n"
    "}\n";

// Sets the type on both the entry and its params, and stores the world matrix in the entry's view
// field.
LightEntry light(uint8_t type, glm::vec3 color, float intensity, glm::mat4 world = glm::mat4(1.0f)) {
    LightEntry entry;
    entry.type = type;
    entry.params.type = type;
    entry.params.color[0] = color.r;
    entry.params.color[1] = color.g;
    entry.params.color[2] = color.b;
    entry.params.intensity = intensity;
    entry.view = world;
    return entry;
}

class DirectLightsTest : public DirectGlTest {
protected:
    void SetUp() override {
        DirectGlTest::SetUp();
        on_gl([&] {
            // Creates the shader under the fixture's directory and gives it to the material, so
            // apply_lights writes into this program.
            shader = ResourceManager::get_instance()->create_shader(dir.path() + "/lit", 0, k_vertex, k_fragment);
            ASSERT_TRUE(shader->is_available());
            material.set_shader(shader);
        });
    }
    void TearDown() override {
        on_gl([&] { shader.reset(); });
        DirectGlTest::TearDown();
    }
    // Fetches into a 16-float buffer, which is enough for a mat4 element, and then truncates it to
    // count.
    std::vector<float> read(const char* name, int count) {
        std::vector<float> values(16);
        glGetUniformfv(shader->get_program(), glGetUniformLocation(shader->get_program(), name), values.data());
        values.resize(size_t(count));
        return values;
    }
    int read_int(const char* name) {
        GLint value = -1;
        glGetUniformiv(shader->get_program(), glGetUniformLocation(shader->get_program(), name), &value);
        return value;
    }

    std::shared_ptr<Shader> shader;
    Material material;
};

TEST_F(DirectLightsTest, AmbientsSumAndTheFirstIntensityWins) {
    on_gl([&] {
        // Each ambient colour is scaled by its intensity and the results are summed: (1,0,0)*0.5 +
        // (0,1,0)*2 = (0.5, 2, 0). The intensity uniform holds the first entry's 0.5.
        RenderSystem::get_instance()->apply_lights({light(0, {1, 0, 0}, 0.5f), light(0, {0, 1, 0}, 2.0f)}, material);
        EXPECT_EQ(read("ambientLightColor", 3), (std::vector<float>{0.5f, 2.0f, 0.0f}));
        EXPECT_EQ(read("ambientLightIntensity", 1)[0], 0.5f);
    });
}

TEST_F(DirectLightsTest, PointLightsFillTheirElementsAndTheCountsAreUploaded) {
    on_gl([&] {
        LightEntry near = light(2, {1, 1, 1}, 1.0f);
        // A range of 0 makes the uploaded decay 0, even though decay is set to 2.
        near.params.range = 0.0f;
        near.params.decay = 2.0f;
        // World position (4,5,6) under a view translated by (1,0,0) uploads as (5,5,6), so point
        // positions are sent in view space.
        LightEntry second = light(2, {0, 0, 1}, 3.0f, glm::translate(glm::mat4(1.0f), {4, 5, 6}));
        second.params.range = 10.0f;
        second.params.decay = 2.0f;
        RenderSystem::get_instance()->view_matrix = glm::translate(glm::mat4(1.0f), {1, 0, 0});
        // The directional entry between the two points is counted separately, so the second point
        // lands in element 1 and the counts come out as 2, 1 and 0.
        RenderSystem::get_instance()->apply_lights({near, light(1, {1, 1, 1}, 1.0f), second}, material);
        EXPECT_EQ(read("pointLights[0].decay", 1)[0], 0.0f);
        EXPECT_EQ(read("pointLights[1].position", 3), (std::vector<float>{5, 5, 6}));
        EXPECT_EQ(read("pointLights[1].decay", 1)[0], 2.0f);
        EXPECT_EQ(read("pointLights[1].distance", 1)[0], 10.0f);
        // The colour is scaled by the intensity: (0,0,1) * 3 = (0,0,3).
        EXPECT_EQ(read("pointLights[1].color", 3), (std::vector<float>{0, 0, 3}));
        EXPECT_EQ(read_int("pointLightCount"), 2);
        EXPECT_EQ(read_int("directionalLightCount"), 1);
        EXPECT_EQ(read_int("spotLightCount"), 0);
        // No ambient entry: the ambient uniforms are left alone.
        EXPECT_EQ(read("ambientLightIntensity", 1)[0], 0.0f);
    });
}

TEST_F(DirectLightsTest, WithLightsOffOnlyAmbientAndHemisphereAreWritten) {
    on_gl([&] {
        // With lights disabled, the directional, point and spot elements stay zero and their
        // counts stay 0, while the hemisphere and ambient entries are still written.
        material.set_lights_enabled(false);
        // Type 4 fills the hemisphere element: sky is (1,0.5,0)*2 = (2,1,0), ground is
        // (0.25,0,0.5)*2 = (0.5,0,1), and the direction is (0,0,1) under the identity world.
        LightEntry hemisphere = light(4, {1, 0.5f, 0}, 2.0f);
        hemisphere.params.ground_color[0] = 0.25f;
        hemisphere.params.ground_color[1] = 0.0f;
        hemisphere.params.ground_color[2] = 0.5f;
        RenderSystem::get_instance()->apply_lights(
            {light(1, {1, 1, 1}, 1.0f), light(2, {1, 1, 1}, 1.0f), light(3, {1, 1, 1}, 1.0f), hemisphere,
             light(0, {1, 1, 1}, 1.0f)},
            material);
        EXPECT_EQ(read("directionalLights[0].color", 3), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(read("pointLights[0].color", 3), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(read("spotLights[0].color", 3), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(read("hemisphereLights[0].skyColor", 3), (std::vector<float>{2, 1, 0}));
        EXPECT_EQ(read("hemisphereLights[0].groundColor", 3), (std::vector<float>{0.5f, 0, 1}));
        EXPECT_EQ(read("hemisphereLights[0].direction", 3), (std::vector<float>{0, 0, 1}));
        EXPECT_EQ(read("ambientLightIntensity", 1)[0], 1.0f);
        EXPECT_EQ(read_int("pointLightCount"), 0);
    });
}

TEST_F(DirectLightsTest, DescriptorCodesFromTheMatrices) {
    on_gl([&] {
        RenderSystem* system = RenderSystem::get_instance();
        // The camera position comes from inverting the view: a view translated by (1,2,3) gives
        // (-1,-2,-3).
        system->view_matrix = glm::translate(glm::mat4(1.0f), {1, 2, 3});
        system->upload_uniform_descriptor(*shader, {"cameraPosition", UNIFORM_CAMERA_POSITION, nullptr});
        EXPECT_EQ(read("cameraPosition", 3), (std::vector<float>{-1, -2, -3}));
        // mat4(s) puts s on the diagonal, so bones[1][0].x reads back as 3.
        const glm::mat4 bones[2] = {glm::mat4(2.0f), glm::mat4(3.0f)};
        system->bone_matrices = &bones[0][0][0];
        system->bone_count = 2;
        // With skinning still 0, the upload leaves bones[1] at zero even though matrices and a
        // count are set.
        system->upload_uniform_descriptor(*shader, {"bones", UNIFORM_BONE_MATRICES, nullptr});
        EXPECT_EQ(read("bones[1]", 1)[0], 0.0f);
        system->skinning = 1;
        system->upload_uniform_descriptor(*shader, {"bones", UNIFORM_BONE_MATRICES, nullptr});
        EXPECT_EQ(read("bones[1]", 1)[0], 3.0f);
        // The render system is a shared instance, so its state is reset here rather than left
        // pointing at this local array.
        system->bone_matrices = nullptr;
        system->skinning = 0;
        system->bone_count = 0;
    });
}

}  // namespace
}  // namespace ae::test
