// Per-material numeric overrides of a node's "materialExtend", which the model set-up applies to
// the model's materials of that name, and the texture slots they list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ae {

struct TextureSlotInfo {
    std::string texture_name;
    std::string sampler_name;
    int slot_type = 0;  // 0 2D, 1 video, 3 cube map, 5 data
};

struct MaterialExtend {
    bool transparent = false;
    float shininess = 30;
    float emissive[3] = {0, 0, 0};
    float emissive_intensity = 1;
    float reflectivity = 1;
    float refraction_ratio = 0.98f;
    float clear_coat = 0;
    float clear_coat_roughness = 0;
    float roughness = 0.5f;
    float metalness = 0;
    float offset_repeat[4] = {0, 1, 1, -1};
    float ao_map_intensity = 1;
    float light_map_intensity = 1;
    float env_map_intensity = 1;
    float bump_scale = 1;
    float normal_scale[2] = {1, 1};
    float displacement_scale = 1;
    float displacement_bias = 0;
    uint8_t env_blend_operation = 0;  // 0 multiply, 1 mix, 2 add
    int material_type = 3;
    std::string custom_shader;
    std::vector<TextureSlotInfo> texture_slots;
};

}  // namespace ae
