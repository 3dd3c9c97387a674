// The material loader's effects and the numeric overrides of "materialExtend".
#include <cJSON.h>

#include <mutex>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/base/utils/string_utils.h"
#include "engine/loader/json_values.h"
#include "engine/loader/material_loader.h"
#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/render_color_pass.h"
#include "engine/rendering/render/shared_render_targets.h"

namespace ae {
namespace {

// The NYXA_REFRACT define gets one of the next two values in water(), so the water shader variant
// is always set explicitly, whether or not it refracts.
const HashedName k_refract("NYXA_REFRACT");
const HashedName k_enabled("NYXA_ENABLED");
const HashedName k_disabled("NYXA_DISABLED");

// Bit 0 of the material's effect flags: the mesh glows.
constexpr uint16_t k_bloom_bit = 0x1;
// The material samples the scene's colour behind it.
constexpr uint32_t k_pass_scene_color = 0x80;
// Water grades from "high" up refract.
constexpr int k_refracting_quality = 3;

// Each component is divided by 255, so a colour read as 255,128,0 becomes 1.0, about 0.502 and
// 0.0. When the key is absent, rgb keeps whatever the effect already held.
void read_color(const cJSON* object, const char* key, float* rgb) {
    if (const char* text = json::string_member(object, key)) {
        const ARVec3 value = string_to_vec3(text);
        rgb[0] = value.x / 255.0f;
        rgb[1] = value.y / 255.0f;
        rgb[2] = value.z / 255.0f;
    }
}

// The shared colour pass is made at most once. The check and the creation happen under the shared
// mutex, so two loads cannot both create it. Every later caller only sets the requested flag again
// and reuses the same pass.
void request_color_pass() {
    SharedRenderTargets* shared = get_shared_render_targets();
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (!shared->color_pass) shared->color_pass = std::make_unique<RenderColorPass>();
    shared->color_pass_requested = true;
}

// Both water kinds share this setup. Only the refracting case marks the material as sampling the
// scene colour and asks for the shared colour pass. The non-refracting case stops once the define
// is disabled.
void water(NyxaMaterial& material, const char* name, bool refract) {
    material.set_name(name);
    material.set_shading_model(8);
    material.defines[k_refract] = refract ? k_enabled : k_disabled;
    if (!refract) return;
    material.pass_bits |= k_pass_scene_color;
    request_color_pass();
}

// Only the first letter of rimLightDirection counts: 'x', 'y' and 'z' map to 1, 2 and 3, so "y"
// gives 2 and "yz" also gives 2. Any other letter keeps the effect's own axis. rimLightMinMax
// fills the start and end of the range from its two components.
std::unique_ptr<BaseEffect> rim_light(const cJSON* object) {
    auto effect = std::make_unique<RimLightEffect>();
    read_color(object, "rimLightColor", effect->color);
    if (const char* axis = json::string_member(object, "rimLightDirection")) {
        if (axis[0] >= 'x' && axis[0] <= 'z') effect->axis = uint16_t(axis[0] - 'x' + 1);
    }
    if (const char* range = json::string_member(object, "rimLightMinMax")) {
        const ARVec2 value = string_to_vec2(range);
        effect->range_start = value.x;
        effect->range_end = value.y;
    }
    return effect;
}

std::unique_ptr<BaseEffect> silhouette(const cJSON* object) {
    auto effect = std::make_unique<SilhouetteEffect>();
    read_color(object, "silhouetteColor", effect->color);
    return effect;
}

std::unique_ptr<BaseEffect> grow(const cJSON* object) {
    auto effect = std::make_unique<GrowEffect>();
    read_color(object, "transitionColor", effect->color);
    return effect;
}

// Fade takes no settings from the JSON object, so the object is ignored.
std::unique_ptr<BaseEffect> fade(const cJSON*) { return std::make_unique<FadeEffect>(); }

void place(NyxaMaterial& material, std::unique_ptr<BaseEffect> effect) {
    // The slot is read before the move, because effect is empty once it has been handed to
    // set_effect.
    const int slot = int(effect->type);
    material.effects.set_effect(std::move(effect), slot);
}

void flow(const cJSON* object, NyxaMaterial& material) {
    auto effect = std::make_unique<FlowEffect>();
    // Only a positive speed replaces the effect's own; 0, a negative value or a missing key keeps
    // it.
    if (const float speed = json::read_float(object, "speed", 0); speed > 0) effect->speed = speed;
    read_color(object, "waterColor", effect->color);
    // The reference is taken before the move because effect no longer holds the object afterwards.
    // The quality flag is set through this reference once the material has the effect.
    FlowEffect& placed = *effect;
    place(material, std::move(effect));
    // The quality comes from the engine configuration at load time; grades from 3 up refract.
    placed.high_quality =
        AREngineConfigs::get_instance()->get_config_int(CFG_EFFECT_WATER_QUALITY) >= k_refracting_quality;
    water(material, "flow_water", placed.high_quality);
    // Flow water is blended with the same factors at either quality, unlike vertex-animated water.
    material.state_flags |= NyxaMaterial::k_blend;
    material.blend_src_rgb = 1;
    material.blend_dst_rgb = 5;
}

void vertex_animation(const cJSON* object, NyxaMaterial& material) {
    auto effect = std::make_unique<VertexAnimEffect>();
    // frame_count and time_per_frame stay 0 when their keys are missing.
    const ARVec2 range = string_to_vec2(json::string_member(object, "posRange"));
    effect->pos_range[0] = range.x;
    effect->pos_range[1] = range.y;
    effect->frame_count = json::read_float(object, "numOfFrames", 0);
    effect->time_per_frame = json::read_float(object, "timePerFrame", 0);
    const bool is_water = json::read_string(object, "specialType") == "water";
    VertexAnimEffect& placed = *effect;
    place(material, std::move(effect));
    // Without specialType "water" the effect is placed and the material is left otherwise
    // unchanged.
    if (!is_water) return;
    // Vertex-animated water reads its own configuration entry, separate from flow water's.
    placed.high_quality = AREngineConfigs::get_instance()->get_config_int(CFG_EFFECT_VERTEX_ANIM_WATER_QUALITY) >=
                          k_refracting_quality;
    water(material, "vertex_anim_water", placed.high_quality);
    // High quality keeps the material's existing blend state and refracts instead.
    if (!placed.high_quality) {
        // The blend state "BLEND" gives, without changing the material's blend type.
        material.state_flags |= NyxaMaterial::k_blend;
        material.blend_src_rgb = 4;
        material.blend_dst_rgb = 5;
        material.blend_src_alpha = 1;
        material.blend_dst_alpha = 1;
    }
}

// Pairs a JSON key with a MaterialExtend member, so one loop in parse_material_extend reads every
// float override.
struct FloatKey {
    const char* key;
    float MaterialExtend::*field;
};

// Each key falls back to the member's current value, so a missing key keeps the MaterialExtend
// default.
constexpr FloatKey k_extend_floats[] = {
    {"shininess", &MaterialExtend::shininess},
    {"emissiveIntensity", &MaterialExtend::emissive_intensity},
    {"reflectivity", &MaterialExtend::reflectivity},
    {"refractionRatio", &MaterialExtend::refraction_ratio},
    {"clearCoat", &MaterialExtend::clear_coat},
    {"clearCoatRoughness", &MaterialExtend::clear_coat_roughness},
    {"roughness", &MaterialExtend::roughness},
    {"metalness", &MaterialExtend::metalness},
    {"aoMapIntensity", &MaterialExtend::ao_map_intensity},
    {"lightMapIntensity", &MaterialExtend::light_map_intensity},
    {"envMapIntensity", &MaterialExtend::env_map_intensity},
    {"bumpScale", &MaterialExtend::bump_scale},
    {"displacementScale", &MaterialExtend::displacement_scale},
    {"displacementBias", &MaterialExtend::displacement_bias},
};

struct Word {
    const char* word;
    int value;
};

// Lookups ignore case, so "mix" gives 1. An unknown word falls back to the caller's value.
constexpr Word k_blend_operations[] = {{"MULTIPLY", 0}, {"MIX", 1}, {"ADD", 2}};
// material_type_from_string falls back to 3, the same value as MESH_BASIC.
constexpr Word k_material_types[] = {
    {"MESH_BASIC", 3}, {"MESH_LAMBERT", 5}, {"MESH_PHONG", 7}, {"MESH_PHYSICAL", 8}, {"MESH_STANDARD", 13},
};

// Linear scan in table order; the first row matching without regard to case wins, else the
// fallback is returned.
template <size_t N>
int find_word(const Word (&table)[N], const char* word, int fallback) {
    for (const Word& row : table) {
        if (equals_ignore_case(word, row.word)) return row.value;
    }
    return fallback;
}

}  // namespace

void MaterialLoader::load_effects(const cJSON* effects, NyxaMaterial& material) {
    // Bloom starts from the material's current bit. Each "bloom" entry overrides it, so the last
    // one in the list wins. A "bloom" entry never places an effect: when disabled, it only
    // switches off a Bloom effect already in its slot.
    bool bloom = material.options & k_bloom_bit;
    const cJSON* object = nullptr;
    // Entries whose name matches none of the branches are skipped.
    cJSON_ArrayForEach(object, effects) {
        const std::string name = json::read_string(object, "name");
        if (name == "rimLight") {
            place(material, rim_light(object));
        } else if (name == "silhouette") {
            place(material, silhouette(object));
        } else if (name == "bloom") {
            bloom = json::read_flag(object, "enabled", true);
            if (!bloom) {
                if (BaseEffect* effect = material.effects.get_effect(int(EffectSlot::Bloom))) effect->enabled = false;
            }
        } else if (name == "flow") {
            flow(object, material);
        } else if (name == "grow") {
            place(material, grow(object));
        } else if (name == "fade") {
            place(material, fade(object));
        } else if (name == "vertex_animation") {
            vertex_animation(object, material);
        }
    }
    // Only bit 0 changes; for example, options 0x5 with bloom off become 0x4, and 0x4 with bloom
    // on become 0x5.
    material.options = uint16_t(bloom ? (material.options | k_bloom_bit) : (material.options & ~k_bloom_bit));
}

// Unknown words give 3, so callers cannot tell them from MESH_BASIC; parse_material_extend runs
// find_word again for that reason.
int MaterialLoader::material_type_from_string(const char* word) { return find_word(k_material_types, word, 3); }

MaterialExtend MaterialLoader::parse_material_extend(const cJSON* member) {
    MaterialExtend extend;
    extend.transparent = json::read_flag(member, "transparent", false);
    // Missing keys keep the defaults MaterialExtend starts with.
    for (const FloatKey& key : k_extend_floats) extend.*key.field = json::read_float(member, key.key, extend.*key.field);
    // Like read_color: each component is divided by 255.
    if (const char* text = json::string_member(member, "emissive")) {
        const ARVec3 rgb = string_to_vec3(text);
        extend.emissive[0] = rgb.x / 255.0f;
        extend.emissive[1] = rgb.y / 255.0f;
        extend.emissive[2] = rgb.z / 255.0f;
    }
    if (const char* text = json::string_member(member, "offsetRepeat")) {
        // offsetRepeat fills four floats and normalScale fills two, from their strings.
        string_to_float_array(text, extend.offset_repeat, 4);
    }
    if (const char* text = json::string_member(member, "normalScale")) string_to_float_array(text, extend.normal_scale, 2);
    if (const char* word = json::string_member(member, "envBlendOperation")) {
        const int operation = find_word(k_blend_operations, word, -1);
        if (operation < 0) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "nonsupport blend operation(%s)\n", word);
        // An unknown operation is logged and stored as 0, the MULTIPLY value.
        extend.env_blend_operation = uint8_t(operation < 0 ? 0 : operation);
    }
    if (const char* word = json::string_member(member, "type")) {
        extend.material_type = material_type_from_string(word);
        // A second lookup with fallback -1 separates a real MESH_BASIC from an unknown word; the
        // unknown word is logged but still gets type 3.
        if (find_word(k_material_types, word, -1) < 0) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "nonsupport MaterialType(%s)\n", word);
        }
    }
    extend.custom_shader = json::read_string(member, "customShader");
    const cJSON* slot = nullptr;
    cJSON_ArrayForEach(slot, json::array_member(member, "textureList")) {
        const char* texture = json::string_member(slot, "textureName");
        const char* sampler = json::string_member(slot, "textureShaderName");
        // A slot is kept only when it names both the texture and the sampler. Its type comes from
        // texture_slot_type.
        if (texture && sampler) {
            extend.texture_slots.push_back({texture, sampler, texture_slot_type(json::string_member(slot, "textureType"))});
        }
        // Every list entry overwrites env_map_intensity, using 0 when the entry lacks the key. The
        // last entry therefore decides it, in place of the top-level envMapIntensity.
        extend.env_map_intensity = json::read_float(slot, "envMapIntensity", 0);
    }
    return extend;
}

}  // namespace ae
