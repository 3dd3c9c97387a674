// The plain records of a model: materials, lights and nodes. Indices into the model's arrays are
// signed, -1 meaning none; the reader refuses a model whose indices leave their arrays.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/rendering/pod/hashed_string.h"
#include "engine/rendering/pod/pod_node_animation.h"

namespace pvr::assets {

struct PODMaterial {
    HashedString name;
    int32_t diffuse_texture = -1;
    int32_t ambient_texture = -1;
    int32_t specular_colour_texture = -1;
    int32_t specular_level_texture = -1;
    int32_t bump_texture = -1;
    int32_t emissive_texture = -1;
    int32_t glossiness_texture = -1;
    int32_t opacity_texture = -1;
    int32_t reflection_texture = -1;
    int32_t refraction_texture = -1;
    float opacity = 1.0f;
    glm::vec3 ambient{0.0f};
    glm::vec3 diffuse{1.0f};
    glm::vec3 specular{0.0f};
    float shininess = 0.0f;
    HashedString effect_file;
    HashedString effect_name;
    uint32_t blend_src_rgb = 1;
    uint32_t blend_src_alpha = 1;
    uint32_t blend_dst_rgb = 0;
    uint32_t blend_dst_alpha = 0;
    uint32_t blend_op_rgb = 0x8006;
    uint32_t blend_op_alpha = 0x8006;
    glm::vec4 blend_colour{0.0f};
    glm::vec4 blend_factor{0.0f};
    uint32_t flags = 0;
    std::vector<uint8_t> user_data;

    // Every texture index of the material, for checks that treat them alike.
    static constexpr int32_t PODMaterial::*k_texture_fields[] = {
        &PODMaterial::diffuse_texture,      &PODMaterial::ambient_texture,    &PODMaterial::specular_colour_texture,
        &PODMaterial::specular_level_texture, &PODMaterial::bump_texture,     &PODMaterial::emissive_texture,
        &PODMaterial::glossiness_texture,   &PODMaterial::opacity_texture,    &PODMaterial::reflection_texture,
        &PODMaterial::refraction_texture};
};

struct PODLight {
    int32_t target_index = -1;
    glm::vec3 colour{1.0f};
    uint32_t type = 0;
    float constant_attenuation = 1.0f;
    float linear_attenuation = 0.0f;
    float quadratic_attenuation = 0.0f;
    float falloff_angle = 3.1415927f;
    float falloff_exponent = 0.0f;
};

struct PODNode {
    HashedString name;
    int32_t object_index = -1;
    int32_t material_index = -1;
    int32_t parent_index = -1;
    PODNodeAnimation animation;
    std::vector<uint8_t> user_data;
};

}  // namespace pvr::assets
