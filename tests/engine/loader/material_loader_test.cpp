/*
 * Checks how MaterialLoader turns a node's "material" JSON, and a "materialExtend" object, into a
 * material: its name and shader role, its defines, texture slots, effects, blend type and texture
 * transform. Most cases run through one parameterised test; each entry pairs a JSON text and a
 * node type with a check on the loaded material and is reported under its own name. The other
 * tests first set process-wide state, namely the resource manager's material variant, the common
 * shader map, the water quality config or the shared render targets, and some of them read that
 * state back after loading.
 */
#include "engine/loader/material_loader.h"

#include <cJSON.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/loader/node_type.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace ae {
namespace {

// Json frees the whole parsed tree when it goes out of scope.
struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

// An absent define gives an empty HashedName, so an expectation on it fails instead of the lookup
// throwing.
HashedName define(const NyxaMaterial& material, const char* name) {
    const auto found = material.defines.find(HashedName(name));
    return found == material.defines.end() ? HashedName() : found->second;
}

// The parsed entry lives only for this call; the material comes back by shared pointer and is
// checked after the JSON has been freed.
std::shared_ptr<NyxaMaterial> load(const std::string& entry_text, int type, const std::string& node = "n") {
    Json entry(cJSON_Parse(entry_text.c_str()));
    EXPECT_NE(entry, nullptr) << entry_text;
    return MaterialLoader().load(entry.get(), node, type);
}

struct MaterialCase {
    const char* name;
    const char* entry;
    int type;
    std::function<void(const NyxaMaterial&)> check;
};

// gtest prints a failing case by its name instead of by its raw bytes.
void PrintTo(const MaterialCase& c, std::ostream* os) { *os << c.name; }

class MaterialTable : public testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialTable, Loads) {
    auto material = load(GetParam().entry, GetParam().type);
    ASSERT_NE(material, nullptr);
    GetParam().check(*material);
}

const MaterialCase k_material_cases[] = {
    {"EmptyCommon", R"({"material":{"common":{}}})", NODE_PLANE,
     [](const NyxaMaterial& m) {
         // An empty "common" gives the "json" material with no lighting, no grow, no textures and
         // a texture transform of {0, 1, 1, -1}.
         EXPECT_EQ(m.get_name(), "json");
         EXPECT_EQ(define(m, "NYXA_MESH_LIGHTING"), HashedName("NYXA_LIGHTING_NONE"));
         EXPECT_EQ(define(m, "NYXA_GROW"), HashedName("NYXA_DISABLED"));
         EXPECT_EQ(m.tex_flip, (std::array<float, 4>{0, 1, 1, -1}));
         EXPECT_TRUE(m.get_textures().empty());
     }},
    {"CustomWinsOverCommon", R"({"material":{"custom":{"ShaderName":"mine"},"common":{"alphaMode":"BLEND"}}})",
     NODE_PLANE,
     [](const NyxaMaterial& m) {
         // A "custom" member replaces "common" entirely: the BLEND there is never read, so the
         // blend type stays 0.
         EXPECT_EQ(m.get_name(), "mine");
         EXPECT_EQ(m.shader_db_slot, 1);
         EXPECT_EQ(m.get_shading_model(), 8);
         EXPECT_EQ(m.get_blend_type(), 0);
     }},
    {"VideoAndroidPreset", R"({"material":{"common":{"shader":{"shaderPath":"res/shader/video-gles-android"}}}})",
     NODE_PLANE,
     [](const NyxaMaterial& m) {
         // The preset follows from the shader path alone: the Android video path gives the video
         // material with the Android define on and alpha video off.
         EXPECT_EQ(m.get_name(), "video");
         EXPECT_EQ(define(m, "NYXA_ALPHA_VIDEO"), HashedName("NYXA_DISABLED"));
         EXPECT_EQ(define(m, "NYXA_ANDRIOD"), HashedName("NYXA_ENABLED"));
     }},
    {"WebviewContained", R"({"material":{"common":{"shader":{"shaderName":"x/my-webview-gles-2"}}}})", NODE_PLANE,
     [](const NyxaMaterial& m) { EXPECT_EQ(m.get_name(), "webview"); }},
    {"PlaneSegContained", R"({"material":{"common":{"shader":{"shaderPath":"a/plane-seg-gles"}}}})", NODE_PLANE,
     [](const NyxaMaterial& m) {
         // A role is found when its word appears anywhere in the shader name or path, as
         // "plane-seg" does in "a/plane-seg-gles".
         EXPECT_EQ(m.get_name(), "seg_plane");
         EXPECT_EQ(m.get_shading_model(), 6);
     }},
    {"PodWithoutShaderIsMesh", R"({"material":{"common":{}}})", NODE_POD,
     [](const NyxaMaterial& m) {
         // A pod with no shader takes the mesh role, and the common map gains a "podShader" key
         // whose path is empty.
         EXPECT_EQ(m.get_name(), "mesh");
         EXPECT_EQ(g_common_shader_map.count("podShader"), 1u);
         EXPECT_EQ(g_common_shader_map.at("podShader"), "");
     }},
    {"GltfFlowRoleUnresolvedKeepsJson", R"({"material":{"common":{"defaultShaderName":"flow_water_shader"}}})",
     NODE_GLTF, [](const NyxaMaterial& m) { EXPECT_EQ(m.get_name(), "json"); }},
    {"NoRoleSamplerIsTexColor", R"({"material":{"common":{"textureList":[{"textureName":"none.png"}]}}})",
     NODE_PLANE, [](const NyxaMaterial& m) { EXPECT_TRUE(m.has_texture("s_texColor")); }},
    {"RoleSamplerAndFilterDefine",
     R"({"material":{"common":{"textureList":[{"textureName":"a.png","textureShaderName":"normalMap"},{"textureName":"b.png","textureShaderName":"filter"}]}}})",
     NODE_PLANE,
     [](const NyxaMaterial& m) {
         // A textureShaderName picks the sampler, and "filter" also turns the segment filter
         // define on.
         EXPECT_TRUE(m.has_texture("s_texNormal"));
         EXPECT_TRUE(m.has_texture("s_filterMap"));
         EXPECT_EQ(define(m, "NYXA_SEGMENT_FILTER"), HashedName("NYXA_ENABLED"));
     }},
    {"VideoTextureBoundNull",
     R"({"material":{"common":{"textureList":[{"textureName":"v.mp4","textureType":"video"}]}}})", NODE_PLANE,
     [](const NyxaMaterial& m) {
         // The video entry still makes the s_texColor slot, but nothing is bound to it.
         EXPECT_TRUE(m.has_texture("s_texColor"));
         EXPECT_EQ(m.get_texture("s_texColor"), nullptr);
     }},
    {"TwoRimLightsSecondWins",
     R"({"material":{"common":{"effects":[{"name":"rimLight","rimLightDirection":"y"},{"name":"rimLight","rimLightDirection":"z"}]}}})",
     NODE_PLANE,
     [](const NyxaMaterial& m) {
         // Both rim light entries land in the same effect slot, 1, so the later direction, z, is
         // the one kept.
         auto* rim = dynamic_cast<RimLightEffect*>(m.effects.get_effect(1));
         ASSERT_NE(rim, nullptr);
         EXPECT_EQ(rim->axis, 3);
     }},
    {"BloomDisabledClearsBit", R"({"material":{"common":{"effects":[{"name":"bloom"},{"name":"bloom","enabled":false}]}}})",
     NODE_PLANE,
     [](const NyxaMaterial& m) {
         // The second bloom entry, with enabled false, wins: bit 0 of options is clear and effect
         // 0 is disabled.
         EXPECT_EQ(m.options & 1, 0);
         EXPECT_FALSE(m.effects.get_effect(0)->enabled);
     }},
    {"OffsetRepeat", R"({"material":{"common":{"offsetRepeat":"0.5,2,2,-2"}}})", NODE_PLANE,
     [](const NyxaMaterial& m) { EXPECT_EQ(m.tex_flip, (std::array<float, 4>{0.5f, 2, 2, -2})); }},
};

// Each case is reported under its own name, so names must stay unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, MaterialTable, testing::ValuesIn(k_material_cases),
                         [](const testing::TestParamInfo<MaterialCase>& info) { return info.param.name; });

TEST(MaterialLoaderTest, VariantMemberReplacesCommon) {
    // With the variant "low" set, a "low" member is read in place of "common".
    ResourceManager::get_instance()->set_material_variant("low");
    auto with = load(R"({"material":{"low":{"alphaMode":"BLEND"},"common":{}}})", NODE_PLANE);
    EXPECT_EQ(with->get_blend_type(), 1);
    auto without = load(R"({"material":{"common":{"alphaMode":"BLEND"}}})", NODE_PLANE);
    EXPECT_EQ(without->get_blend_type(), 1) << "no member of the variant's name: common is read";
}

TEST(MaterialLoaderTest, EnvironmentMapPathsByExtension) {
    struct Case {
        const char* texture;
        const char* irradiance;
    };
    // Warnings are let through so the capture sees the irradiance map that is not found: a .ktx
    // map looks for its name plus "_irradiance.ktx", any other extension for the ".png" cube.
    test::enable_log_levels({LEVEL_WARN});
    for (const Case& c : {Case{"env/sky.ktx", "texture res/texture/env/sky_irradiance.ktx not loaded"},
                          Case{"env/sky.png", "texture res/texture/env/sky_irradiance.png (cube) not loaded"}}) {
        test::LogCapture log;
        const std::string entry = std::string(R"({"material":{"common":{"textureList":[{"textureName":")") +
                                  c.texture + R"(","textureShaderName":"envMapOrigin","intensity":0.5}]}}})";
        auto material = load(entry, NODE_POD);
        EXPECT_TRUE(log.contains(c.irradiance)) << c.texture;
        EXPECT_TRUE(material->has_texture("s_cubeIrradiance"));
        EXPECT_TRUE(material->has_texture("s_cubeRadiance"));
        EXPECT_TRUE(material->has_texture("s_dfgLut"));
        EXPECT_FALSE(material->has_texture("s_texColor")) << "the origin map itself is not bound";
        // The entry's intensity, 0.5, is stored in state_floats[2].
        EXPECT_FLOAT_EQ(material->state_floats[2], 0.5f);
        EXPECT_EQ(define(*material, "NYXA_MESH_LIGHTING"), HashedName("NYXA_LIGHTING_PBR"));
        // Loading an environment map also switches environment lighting on in the shared render
        // targets.
        EXPECT_TRUE(get_shared_render_targets()->environment_lighting);
    }
}

TEST(MaterialLoaderTest, FlowWaterByQuality) {
    for (int quality : {2, 3}) {
        AREngineConfigs::get_instance()->set_config_int(CFG_EFFECT_WATER_QUALITY, quality);
        // The flag is cleared before each load, so what is read below was set by this load alone.
        get_shared_render_targets()->color_pass_requested = false;
        auto material = load(R"({"material":{"common":{"effects":[{"name":"flow","speed":2}]}}})", NODE_POD);
        EXPECT_EQ(material->get_name(), "flow_water");
        EXPECT_EQ(material->get_shading_model(), 8);
        const bool refract = quality == 3;
        EXPECT_EQ(define(*material, "NYXA_REFRACT"), HashedName(refract ? "NYXA_ENABLED" : "NYXA_DISABLED"));
        EXPECT_EQ(get_shared_render_targets()->color_pass_requested, refract) << quality;
        // Refraction, at quality 3 only, also sets bit 0x80 of the pass bits.
        EXPECT_EQ((material->pass_bits & 0x80) != 0, refract);
        // The flow effect sits in effect slot 3 and carries the entry's speed.
        auto* flow = dynamic_cast<FlowEffect*>(material->effects.get_effect(3));
        ASSERT_NE(flow, nullptr);
        EXPECT_FLOAT_EQ(flow->speed, 2.0f);
        EXPECT_EQ(flow->high_quality, refract);
    }
}

TEST(MaterialLoaderTest, DefaultMaterialFollowsTheRole) {
    // The video role follows the path in the common map: an alpha-video shader gives the video
    // material with alpha video on.
    g_common_shader_map["videoShader"] = "res/shader/alpha-video-gles";
    auto material = MaterialLoader().create_default_material(NODE_SPHERE);
    EXPECT_EQ(material->get_name(), "video");
    EXPECT_EQ(define(*material, "NYXA_ALPHA_VIDEO"), HashedName("NYXA_ENABLED"));
    // A group node has no role and gets the "default" material.
    EXPECT_EQ(MaterialLoader().create_default_material(NODE_GROUP)->get_name(), "default");
}

TEST(MaterialLoaderTest, TexturePathOutOfTheCaseIsRefused) {
    test::LogCapture log;
    // A relative path that climbs out of the case folder is refused with a log line and leaves
    // s_texColor unbound.
    auto material = load(R"({"material":{"common":{"textureList":[{"textureName":"../../secret.png"}]}}})", NODE_PLANE);
    EXPECT_TRUE(log.contains("leaves the case folder"));
    EXPECT_EQ(material->get_texture("s_texColor"), nullptr);
}

Json parse(const char* text) { return Json(cJSON_Parse(text)); }

TEST(MaterialExtendTest, WordsAndTextureSlots) {
    test::LogCapture log;
    MaterialLoader loader;
    // Words are trimmed and read regardless of case: " add " and "mesh_phong" are both known, so
    // nothing is logged.
    MaterialExtend add = loader.parse_material_extend(parse(R"({"envBlendOperation":" add ","type":"mesh_phong"})").get());
    EXPECT_EQ(add.env_blend_operation, 2);
    EXPECT_EQ(add.material_type, 7);
    EXPECT_FALSE(log.contains("nonsupport"));
    // Unknown words fall back, the blend operation to 0 and the type to 3, and each is logged
    // exactly once.
    MaterialExtend odd = loader.parse_material_extend(parse(R"({"envBlendOperation":"SCREEN","type":"GLASS"})").get());
    EXPECT_EQ(odd.env_blend_operation, 0);
    EXPECT_EQ(odd.material_type, 3);
    EXPECT_EQ(log.matching("nonsupport blend operation(SCREEN)").size(), 1u);
    EXPECT_EQ(log.matching("nonsupport MaterialType(GLASS)").size(), 1u);
    // Emissive is read in 0 to 255, so 51 / 255 = 0.2; the two texture entries give a single slot,
    // of type 3.
    MaterialExtend slots = loader.parse_material_extend(parse(
        R"({"shininess":12,"emissive":"255,0,51","textureList":[{"textureName":"a","textureShaderName":"s","textureType":"cubeMap","envMapIntensity":0.3},{"textureName":"b"}]})")
                                                            .get());
    EXPECT_FLOAT_EQ(slots.shininess, 12.0f);
    EXPECT_FLOAT_EQ(slots.emissive[2], 0.2f);
    ASSERT_EQ(slots.texture_slots.size(), 1u);
    EXPECT_EQ(slots.texture_slots[0].slot_type, 3);
    EXPECT_FLOAT_EQ(slots.env_map_intensity, 0.0f) << "the last entry, without an intensity, writes 0";
    // With no "roughness" key the value is 0.5.
    EXPECT_FLOAT_EQ(loader.parse_material_extend(parse("{}").get()).roughness, 0.5f);
}

}  // namespace
}  // namespace ae
