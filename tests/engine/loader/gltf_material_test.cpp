// The renderer material each glTF primitive gets: the template's copy, the glTF factors and
// textures, the shading model and the name-keyed treatments; textures shared by resolved path.
#include <functional>

#include "gltf_draw_fixture.h"
#include "support/lut_images.h"

namespace ae::test {
namespace {

// True only when the group is present and its value equals `choice`. A missing group counts as
// false.
bool defined(const NyxaMaterial& material, const char* group, const char* choice) {
    const auto found = material.defines.find(HashedName(group));
    return found != material.defines.end() && found->second == HashedName(choice);
}

class GltfMaterialTest : public GltfDrawTest {
protected:
    // The material of a triangle whose primitive uses `json` (a "materials" entry) under a template
    // with `shading_model`.
    const NyxaMaterial& convert(const std::string& json, int shading_model, const std::string& folder_name = "res/") {
        // The template's shading model is set on every call. Each case in a loop overwrites the
        // value the one before it left.
        description._material->set_shading_model(shading_model);
        GltfWriter file;
        // The primitive uses material 0. The single texture (index 0) points at image colour.png,
        // which resolves beside the .gltf in `folder_name`.
        triangle_mesh(file, "tri", ",\"material\":0");
        file.nodes = {R"({"mesh":0})"};
        file.materials = {json};
        file.images = {R"({"uri":"colour.png"})"};
        file.textures = {R"({"source":0})"};
        // Every call writes m.gltf and m.bin, replacing the files of an earlier call in the same
        // folder. load then replaces the held model.
        load(file.write(folder, folder_name, "m"));
        EXPECT_NE(component(), nullptr);
        // Gives the material of the first primitive of the first mesh on the first root.
        return *component()->meshes.at(0).primitives.at(0)->material;
    }
    // Each picture is a 2 by 2 PNG whose 16 bytes (4 pixels times 4 channels) all hold `red`.
    void picture(const std::string& path, uint8_t red) {
        folder.write_file(path, "");
        ASSERT_TRUE(write_png(folder.path() + "/" + path, 2, 2, std::vector<uint8_t>(16, red)));
    }
};

TEST_F(GltfMaterialTest, FactorsTexturesAndShadingModels) {
    // convert's default folder is "res/", so this is the colour.png that every case's texture
    // index 0 finds.
    picture("res/colour.png", 200);
    // Written before the cases, so the file exists when the "skin then mojo" case expects an
    // s_skinLut texture.
    picture("res/texture/env/skinLut.png", 100);
    // The template's blend is set to ADD and read back. The MASK case captures template_blend by
    // reference to check that the material keeps it.
    description._material->set_blend_type_by_name("ADD");
    const int template_blend = description._material->get_blend_type();
    struct Case {
        const char* name;
        const char* json;
        int shading_model;
        std::function<void(const NyxaMaterial&)> check;
    };
    // Each case gives the "materials" entry and the template's shading model. Its check runs on
    // the material the loader built. The last case points normalTexture at index 9 while only one
    // texture exists, and expects no s_texNormal.
    const Case cases[] = {
        {"no keys", R"({"name":"plain"})", 0,
         [](const NyxaMaterial& m) {
             EXPECT_EQ(m.get_shading_model(), 0);
             EXPECT_EQ(m.get_name(), "plain");
             EXPECT_TRUE(defined(m, "NYXA_SHADOW_MAPPING", "NYXA_DISABLED"));
             EXPECT_TRUE(defined(m, "NYXA_USE_MORPH", "NYXA_DISABLED"));
             EXPECT_TRUE(defined(m, "NYXA_MESH_TYPE", "NYXA_MESH_RIGID"));
         }},
        {"metallic selects PBR", R"({"pbrMetallicRoughness":{"metallicFactor":0.25}})", 0,
         [](const NyxaMaterial& m) {
             // With template model 0, a metallicFactor switches the material to model 2 with PBR
             // lighting and the two cube textures. With template model 1 (next case), the model
             // stays 1 and the factor is still copied.
             EXPECT_EQ(m.get_shading_model(), 2);
             EXPECT_TRUE(defined(m, "NYXA_MESH_LIGHTING", "NYXA_LIGHTING_PBR"));
             EXPECT_TRUE(m.has_texture("s_cubeIrradiance"));
             EXPECT_TRUE(m.has_texture("s_cubeRadiance"));
             EXPECT_EQ(m.get_params().metallic, 0.25f);
         }},
        {"metallic keeps model 1", R"({"pbrMetallicRoughness":{"metallicFactor":0.25}})", 1,
         [](const NyxaMaterial& m) {
             EXPECT_EQ(m.get_shading_model(), 1);
             EXPECT_EQ(m.get_params().metallic, 0.25f);
         }},
        {"alpha 0 base colour", R"({"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,0]}})", 0,
         [](const NyxaMaterial& m) {
             // A base colour alpha of 0 comes back as 1: [1,0,0,0] becomes [1,0,0,1].
             EXPECT_EQ(std::vector<float>(m.get_params().base_color, m.get_params().base_color + 4),
                       (std::vector<float>{1, 0, 0, 1}));
         }},
        {"emissive texture alone", R"({"emissiveTexture":{"index":0}})", 0,
         [](const NyxaMaterial& m) {
             // An emissive texture with no emissiveFactor leaves emissive at 1. In the next case
             // the factor [0.2,0,0] replaces it.
             EXPECT_EQ(m.get_params().emissive[0], 1.0f);
             EXPECT_EQ(m.get_params().emissive[2], 1.0f);
             EXPECT_TRUE(m.has_texture("s_texEmissive"));
         }},
        {"emissive texture and factor", R"({"emissiveTexture":{"index":0},"emissiveFactor":[0.2,0,0]})", 0,
         [](const NyxaMaterial& m) {
             EXPECT_EQ(m.get_params().emissive[0], 0.2f);
             EXPECT_EQ(m.get_params().emissive[1], 0.0f);
         }},
        {"texture_rgba", R"({"name":"Body_texture_rgba","pbrMetallicRoughness":{"baseColorTexture":{"index":0},"baseColorFactor":[0.5,0.5,0.5,0.5],"metallicFactor":1}})",
         0,
         [](const NyxaMaterial& m) {
             // The "_texture_rgba" name overrides the glTF data. Base colour reads 1 in red and
             // alpha, not the 0.5 factor, lighting is NYXA_LIGHTING_NONE, and the program is
             // "mesh".
             EXPECT_EQ(m.get_params().base_color[0], 1.0f);
             EXPECT_EQ(m.get_params().base_color[3], 1.0f);
             EXPECT_TRUE(defined(m, "NYXA_MESH_LIGHTING", "NYXA_LIGHTING_NONE"));
             EXPECT_EQ(m.program, HashedName("mesh"));
         }},
        {"skin then mojo", R"({"name":"eye_skin_mojo_rgba","pbrMetallicRoughness":{"mojoFactor":{"lightingWeight":0.5,"paintRefIntensity":-1}}})",
         0,
         [](const NyxaMaterial& m) {
             // The name carries both "skin" and "mojo_rgba". Skin gets enabled with its LUT
             // texture, and the program becomes "mojo_rgba". Of the two mojoFactor keys, only
             // lightingWeight appears, as 0.5 in the first of four floats.
             EXPECT_TRUE(defined(m, "NYXA_SKIN", "NYXA_ENABLED"));
             EXPECT_TRUE(m.has_texture("s_skinLut"));
             EXPECT_EQ(m.program, HashedName("mojo_rgba"));
             const float* mojo = m.get_uniform("u_mojo_fator");
             ASSERT_NE(mojo, nullptr);
             EXPECT_EQ(std::vector<float>(mojo, mojo + 4), (std::vector<float>{0.5f, 0, 0, 0}));
         }},
        {"custom shader keeps its program", R"({"name":"x_texture_rgba","pbrMetallicRoughness":{"baseColorFactor":[0,1,0,1]},"doubleSided":true})",
         8,
         [](const NyxaMaterial& m) {
             // Under template model 8, the name suffix neither changes the program nor takes the
             // glTF green. Base colour keeps the template's red of 1, but doubleSided is still
             // carried over.
             EXPECT_EQ(m.program, HashedName("mesh"));
             EXPECT_EQ(m.get_params().base_color[0], 1.0f) << "the template's colour";
             EXPECT_TRUE(m.double_sided);
         }},
        {"mask keeps the template's blend", R"({"alphaMode":"MASK","alphaCutoff":0.3})", 0,
         [&](const NyxaMaterial& m) {
             EXPECT_EQ(m.get_blend_type(), template_blend);
             EXPECT_FLOAT_EQ(m.alpha_cutoff, 0.3f);
         }},
        {"phong from extras", R"({"extras":{"look":{"shadingModel":"Phong","specularColorFactor":[0.1,0.2,0.3]}}})", 0,
         [](const NyxaMaterial& m) {
             // extras.look.shadingModel "Phong" selects model 1 with Blinn lighting. The
             // three-value specular factor gets a fourth component of 1.
             EXPECT_EQ(m.get_shading_model(), 1);
             EXPECT_TRUE(defined(m, "NYXA_MESH_LIGHTING", "NYXA_LIGHTING_BLINN"));
             EXPECT_EQ(m.get_params().blinn_phong_specular[3], 1.0f);
         }},
        {"sheen", R"({"extensions":{"KHR_materials_sheen":{"colorFactor":[0.1,0.2,0.3],"colorIntensityTexture":{"index":0}}}})",
         0,
         [](const NyxaMaterial& m) {
             EXPECT_EQ(m.get_params().sheen_enabled, 1);
             EXPECT_EQ(m.get_params().sheen_color[2], 0.3f);
             EXPECT_TRUE(m.has_texture("s_texSheen"));
         }},
        {"texture index past the list", R"({"normalTexture":{"index":9}})", 0,
         [](const NyxaMaterial& m) { EXPECT_FALSE(m.has_texture("s_texNormal")); }},
    };
    // Every case loads a fresh model that replaces the one before, so each reference returned by
    // convert is used only inside its own check.
    for (const Case& c : cases) {
        // The case name labels any failure raised inside the check.
        SCOPED_TRACE(c.name);
        c.check(convert(c.json, c.shading_model));
    }
}

// Two models whose images share a "uri" in different folders keep their own pictures.
TEST_F(GltfMaterialTest, TexturesAreKeyedByTheirResolvedPath) {
    // Both images are called colour.png but sit in different folders and hold different values,
    // 200 and 50.
    picture("res/a/colour.png", 200);
    picture("res/b/colour.png", 50);
    const char* json = R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}})";
    const GpuTextureRef first = convert(json, 0, "res/a/").get_texture("s_texColor");
    // Moving the first model out keeps it alive. Without this, the second convert's load would
    // reset `model` and drop the first model with its texture.
    auto held = std::move(model);
    const GpuTextureRef second = convert(json, 0, "res/b/").get_texture("s_texColor");
    // Both handles are live at once and differ. One shared uri therefore gives two textures when
    // the resolved paths differ.
    ASSERT_TRUE(is_live(first));
    ASSERT_TRUE(is_live(second));
    EXPECT_NE(first, second);
    on_gl([&] { held.reset(); });
}

// A primitive without "material" takes the template's copy with the model's defines.
TEST_F(GltfMaterialTest, PrimitiveWithoutMaterialCopiesTheTemplate) {
    // The template's green channel is set to 0.25 before loading, so the copy can be told from a
    // default.
    description._material->get_params().base_color[1] = 0.25f;
    GltfWriter file;
    triangle_mesh(file);
    file.nodes = {R"({"mesh":0})"};
    // The empty folder puts m.gltf at the root of the case folder.
    load(file.write(folder, "", "m"));
    ASSERT_NE(component(), nullptr);
    const NyxaMaterial& material = *component()->meshes.at(0).primitives.at(0)->material;
    // The primitive holds its own material object, not the template itself, yet it carries the
    // template's value and the rigid mesh define.
    EXPECT_NE(&material, description._material.get());
    EXPECT_EQ(material.get_params().base_color[1], 0.25f);
    EXPECT_TRUE(defined(material, "NYXA_MESH_TYPE", "NYXA_MESH_RIGID"));
}

}  // namespace
}  // namespace ae::test
