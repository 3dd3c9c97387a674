// The GL material: the uniforms it uploads by kind, its texture slots and the units they take, and
// the texture-map descriptors it registers with its shaders and takes back when it goes.
#include "engine/rendering/direct-gl/material.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/rendering/direct-gl/plain_textures.h"
#include "engine/rendering/direct-gl/shader.h"
#include "support/direct_gl_fixture.h"

namespace ae::test {
namespace {

// Every uniform a material can upload, all read by the fragment stage so none is optimised away.
constexpr const char* k_vertex = "attribute vec3 position; void main() { gl_Position = vec4(position, 1.0); }\n";
// Every sampler here is one of the slot names the texture tests use, so sampler_unit can read back
// the unit a bind gave each slot; receiveShadow is the only int uniform.
constexpr const char* k_fragment =
    "precision highp float;\n"
    "uniform vec3 diffuse, ambient, emissive, specular; uniform float opacity, reflectivity, refractionRatio;\n"
    "uniform int receiveShadow; uniform float shininess, roughness, metalness, clearCoat, clearCoatRoughness;\n"
    "uniform float mojo_imageReferenceIntensity, mojo_paintReferenceIntensity, mojo_lightingWeight;\n"
    "uniform vec4 offsetRepeat; uniform float envMapIntensity, flipEnvMap; uniform vec2 normalScale;\n"
    "uniform sampler2D normalMap, envMap, aoMap;\n"
    "void main() {\n"
    "  float f = opacity + reflectivity + refractionRatio + float(receiveShadow) + shininess + roughness\n"
    "    + metalness + clearCoat + clearCoatRoughness + mojo_imageReferenceIntensity\n"
    "    + mojo_paintReferenceIntensity + mojo_lightingWeight + envMapIntensity + flipEnvMap;\n"
    "  vec3 c = diffuse + ambient + emissive + specular + vec3(normalScale, 0.0) + offsetRepeat.xyz;\n"
    "  gl_FragColor = vec4(c, f) + texture2D(normalMap, c.xy) + texture2D(envMap, c.xy) + texture2D(aoMap, c.xy);\n"
    "}\n";

// Every helper makes GL calls, so each test calls them only inside on_gl.
class MaterialTest : public DirectGlTest {
protected:
    // Builds a program from the inline sources with format 0, named under the fixture's temporary
    // directory.
    std::shared_ptr<Shader> shader() {
        return ResourceManager::get_instance()->create_shader(dir.path() + "/m", 0, k_vertex, k_fragment);
    }
    // GL sets each uniform to zero at link, so a value this reads as zero means nothing was
    // uploaded to it.
    static std::vector<float> uniform(Shader& shader, const char* name, int count) {
        // Room for any uniform GL may write whole, whatever part of it is compared.
        std::vector<float> values(16);
        // A name the program lacks gives location -1, which GL rejects with an error and no write,
        // so the values stay zero; reading a vec3 with count 1 keeps only its first component.
        glGetUniformfv(shader.get_program(), glGetUniformLocation(shader.get_program(), name), values.data());
        values.resize(static_cast<size_t>(count));
        return values;
    }
    // Starts at -1 so a failed query can be told apart from a real unit 0.
    static int sampler_unit(Shader& shader, const char* name) {
        GLint unit = -1;
        glGetUniformiv(shader.get_program(), glGetUniformLocation(shader.get_program(), name), &unit);
        return unit;
    }
    // Keeps the shader's own order, so comparing the whole vector checks the order of registration
    // as well as the names.
    static std::vector<std::string> descriptor_names(const Shader& shader) {
        std::vector<std::string> names;
        for (const UniformDescriptor& descriptor : shader.get_uniform_descriptors()) names.push_back(descriptor.name);
        return names;
    }
};

// The seven uniforms are diffuse, opacity, ambient, emissive, reflectivity, refractionRatio and
// receiveShadow; "nothing else" is shown by the kind-specific ones still holding GL's initial
// zero.
TEST_F(MaterialTest, AFreshMaterialUploadsItsSevenUniformsAndNothingElse) {
    on_gl([&] {
        std::shared_ptr<Shader> program = shader();
        // An ASSERT inside the lambda ends only the lambda, so later checks in it are skipped.
        ASSERT_TRUE(program->is_available());
        Material material;
        material.upload_uniforms(program.get());
        EXPECT_EQ(uniform(*program, "diffuse", 3), (std::vector<float>{1, 1, 1}));
        EXPECT_EQ(uniform(*program, "opacity", 1), std::vector<float>{1});
        EXPECT_EQ(uniform(*program, "ambient", 3), (std::vector<float>{1, 1, 1}));
        EXPECT_EQ(uniform(*program, "emissive", 3), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(uniform(*program, "reflectivity", 1), std::vector<float>{1});
        EXPECT_EQ(uniform(*program, "refractionRatio", 1), std::vector<float>{0.98f});
        GLint receive = 0;
        // receiveShadow is an int uniform, so it is read with the integer query rather than the
        // float helper.
        glGetUniformiv(program->get_program(), glGetUniformLocation(program->get_program(), "receiveShadow"), &receive);
        EXPECT_EQ(receive, 1);
        // For specular, a vec3, only its first component is compared.
        for (const char* name : {"specular", "shininess", "roughness", "metalness", "mojo_lightingWeight"}) {
            EXPECT_EQ(uniform(*program, name, 1), std::vector<float>{0}) << name;
        }
    });
}

// Worked example: colour (1, 0.5, 0) at intensity 2 uploads (2, 1, 0).
TEST_F(MaterialTest, EmissiveIsItsColourTimesItsIntensity) {
    on_gl([&] {
        std::shared_ptr<Shader> program = shader();
        Material material;
        // The raw parameter array is indexed by the PARAM_ constants, and emissive takes three
        // consecutive entries starting at PARAM_EMISSIVE.
        float* params = material.get_params();
        params[PARAM_EMISSIVE] = 1;
        params[PARAM_EMISSIVE + 1] = 0.5f;
        params[PARAM_EMISSIVE + 2] = 0;
        params[PARAM_EMISSIVE_INTENSITY] = 2;
        material.upload_uniforms(program.get());
        EXPECT_EQ(uniform(*program, "emissive", 3), (std::vector<float>{2, 1, 0}));
    });
}

// Each kind is checked against a fresh material and program, so whatever one case uploads cannot
// show up in another.
TEST_F(MaterialTest, KindsUploadTheirExtraUniforms) {
    const struct {
        int kind;
        std::vector<const char*> uploaded;  // set to the defaults (non-zero here)
        // Uniforms the kind must leave at GL's initial zero.
        std::vector<const char*> untouched;
    } cases[] = {
        {7, {"specular", "shininess"}, {"mojo_lightingWeight", "clearCoat"}},
        {8, {"roughness", "metalness", "clearCoat", "clearCoatRoughness"}, {"shininess"}},
        {13, {"roughness", "metalness"}, {"clearCoat", "shininess"}},
        {9, {"mojo_imageReferenceIntensity", "mojo_paintReferenceIntensity", "mojo_lightingWeight"}, {"shininess"}},
    };
    for (const auto& kind : cases) {
        SCOPED_TRACE(kind.kind);
        on_gl([&] {
            std::shared_ptr<Shader> program = shader();
            Material material;
            // The type is set before the fill, so the fill covers whatever that call left in the
            // parameters.
            material.set_type(kind.kind);
            // Every parameter made 3 so an upload shows whatever the default was.
            std::fill(material.get_params(), material.get_params() + k_material_param_count, 3.0f);
            material.upload_uniforms(program.get());
            // Only the first component is read, which for vec3 specular is enough to see whether
            // it was uploaded.
            for (const char* name : kind.uploaded) EXPECT_EQ(uniform(*program, name, 1)[0], 3.0f) << name;
            for (const char* name : kind.untouched) EXPECT_EQ(uniform(*program, name, 1)[0], 0.0f) << name;
        });
    }
}

// Trace: normalMap and envMap are added, a second normalMap is refused and logged once, aoMap is
// added, a null texture makes no slot, and normalMap is removed. envMap and aoMap remain, in that
// order, so they take units 0 and 1.
TEST_F(MaterialTest, SlotNamesAreUniqueAndUnitsFollowTheSlotOrder) {
    on_gl([&] {
        std::shared_ptr<Shader> program = shader();
        auto texture = std::make_shared<EmptyTexture>();
        Material material;
        material.set_shader(program);
        material.add_texture(texture, "normalMap");
        material.add_texture(texture, "envMap");
        // Clearing here means the count below sees only the message from the repeated name.
        log.clear();
        material.add_texture(texture, "normalMap");
        EXPECT_EQ(material.get_textures().size(), 2u);
        EXPECT_EQ(log.matching("Texture areadly exist !").size(), 1u);
        material.add_texture(texture, "aoMap");
        material.add_texture(nullptr, "bumpMap");
        EXPECT_FALSE(material.has_texture("bumpMap"));
        material.remove_texture("normalMap");
        // The units are handed out at bind time, so the samplers are read only after this call.
        RenderSystem::get_instance()->bind_material(material, nullptr);
        EXPECT_EQ(sampler_unit(*program, "envMap"), 0);
        EXPECT_EQ(sampler_unit(*program, "aoMap"), 1);
        EXPECT_EQ(material.get_texture_type("envMap"), 0);
        // For a name with no slot, get_texture_type returns 6, while envMap returns 0.
        EXPECT_EQ(material.get_texture_type("normalMap"), 6);
        EXPECT_EQ(material.find_texture("normalMap"), nullptr);
    });
}

// Descriptors are registered by set_shader, and only for the slots that exist at that call: the
// bare material registers none, while the envMap material registers three, checked in order.
TEST_F(MaterialTest, MapUniformsAreRegisteredOnlyForTheSlotsThereAre) {
    on_gl([&] {
        auto texture = std::make_shared<EmptyTexture>();
        Material bare;
        std::shared_ptr<Shader> first = shader();
        bare.set_shader(first);
        EXPECT_TRUE(first->get_uniform_descriptors().empty());

        std::shared_ptr<Shader> second = shader();
        Material mapped;
        mapped.add_texture(texture, "envMap");
        mapped.set_shader(second);
        EXPECT_EQ(descriptor_names(*second), (std::vector<std::string>{"offsetRepeat", "envMapIntensity", "flipEnvMap"}));
        // Later changes reach the shader at the next bind without registering again.
        mapped.get_map_params().env_map_intensity = 0.75f;
        RenderSystem::get_instance()->bind_material(mapped, nullptr);
        EXPECT_EQ(uniform(*second, "envMapIntensity", 1)[0], 0.75f);
        // The default offsetRepeat, as uploaded at bind, reads back as (0, 1, 1, -1).
        EXPECT_EQ(uniform(*second, "offsetRepeat", 4), (std::vector<float>{0, 1, 1, -1}));
    });
}

// Both materials register on one shared program, giving two descriptors. Once the inner material
// is destroyed, the test expects the shader to hold none.
TEST_F(MaterialTest, AShaderOutlivingOneOfTwoMaterialsUploadsNothingOfTheGoneOne) {
    on_gl([&] {
        std::shared_ptr<Shader> program = shader();
        auto texture = std::make_shared<EmptyTexture>();
        auto survivor = std::make_unique<Material>();
        {
            Material gone;
            gone.add_texture(texture, "normalMap");
            gone.set_shader(program);
            survivor->add_texture(texture, "normalMap");
            survivor->set_shader(program);
            EXPECT_EQ(program->get_uniform_descriptors().size(), 2u);
        }
        EXPECT_TRUE(program->get_uniform_descriptors().empty());
        // Under ASan a descriptor left pointing into the gone material would be read here.
        RenderSystem::get_instance()->bind_material(*survivor, nullptr);
        // The survivor is destroyed explicitly inside on_gl while the program is still held.
        survivor.reset();
    });
}

// The errors checked here go to stdout rather than to the fixture's log, so stdout is captured
// around the whole GL block.
TEST_F(MaterialTest, TextureIdsByNameAndWrappedNamesInSlots) {
    testing::internal::CaptureStdout();
    on_gl([&] {
        auto texture = std::make_shared<EmptyTexture>();
        Material material;
        material.add_texture(texture, "map");
        EXPECT_EQ(material.get_texture_id("map"), texture->get_texture_id());
        // An unknown name returns 0 and prints an error that lists the slot names there are.
        EXPECT_EQ(material.get_texture_id("other"), 0u);
        GLuint name = 0;
        glGenTextures(1, &name);
        // Wraps a GL name the test made itself: from then on the "map" slot reports that name in
        // place of its texture's.
        material.set_texture_id(name, "map");
        EXPECT_EQ(material.get_texture_id("map"), name);
        // An unknown name changes nothing and only prints an error.
        material.set_texture_id(name, "other");
        material.remove_texture("map");
        // The test made this name, so it deletes it itself once the slot that used it is gone.
        glDeleteTextures(1, &name);
    });
    const std::string out = testing::internal::GetCapturedStdout();
    // The expected text includes the space before the newline that ends the list of names.
    EXPECT_NE(out.find("ERROR: get_texture_id failed: the input texture name is other. "
                       "available texture name are listed as followed: map \n"),
              std::string::npos);
    EXPECT_NE(out.find("ERROR: set_texture_id failed: the input texture name is other. "), std::string::npos);
}

// Needs no GL context, so it is a plain TEST with no on_gl. Kind 19 gets a generated name, and
// kinds 16 and 25 get no define, 25 even though it shares the Phong name.
TEST(MaterialKinds, NamesAndDefines) {
    const struct {
        int kind;
        const char* name;
        const char* define;
    } cases[] = {
        {3, "MeshBasicMaterial", "BASIC"}, {7, "MeshPhongMaterial", "PHONG"},
        {16, "RawShaderMaterial", nullptr}, {19, "Material_type_19", nullptr},
        {25, "MeshPhongMaterial", nullptr},
    };
    for (const auto& kind : cases) {
        Material material;
        material.set_type(kind.kind);
        EXPECT_EQ(material.get_type_name(), kind.name);
        const std::map<std::string, std::string> defines = material.get_type_defines();
        // A kind has at most one define, and the define's name is its key in the map.
        EXPECT_EQ(defines.size(), kind.define ? 1u : 0u) << kind.kind;
        if (kind.define) EXPECT_EQ(defines.count(kind.define), 1u);
    }
}

}  // namespace
}  // namespace ae::test
