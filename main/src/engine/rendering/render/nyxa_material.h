// How one mesh is drawn by the 3D renderer: the program and its define variant in a shader
// database, the render state, the physically based and Blinn-Phong parameters, textures bound by
// sampler name, free uniforms set by name, a blend mode from a fixed table and the effects.
// `apply` turns all of it into the device's uniforms, textures and state for one draw.
//
// Materials belong to the render thread (or the IO thread while a case loads); nothing in them is
// locked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/rendering/render/material_effects.h"
#include "engine/rendering/resource-manager/gpu_texture.h"
#include "engine/rendering/resource-manager/shader_database.h"
#include "engine/resource/hashed_name.h"

namespace ae {

// The values behind the material's parameter uniforms, read and written as one 140-byte block.
struct MaterialParams {
    float base_color[4] = {1, 1, 1, 1};
    float metallic = 1;
    float roughness = 1;
    float emissive[3] = {0, 0, 0};
    uint8_t transparent = 0;
    uint8_t use_global_material = 0;
    float reserved = 0;
    float blinn_phong[2] = {0.25f, 32};
    float global_material[4] = {0, 0, 0, 0};
    float clear_coat = 0;
    float anisotropy[4] = {0, 0, 0, 0};
    float clear_coat_roughness = 0;
    float blinn_phong_specular[4] = {0, 0, 0, 0};
    uint8_t sheen_enabled = 0;
    float sheen_color[3] = {0, 0, 0};
    uint8_t subsurface_enabled = 0;
    float subsurface_color[3] = {0, 0, 0};
};
static_assert(sizeof(MaterialParams) == 140, "the parameter block is stored and copied as 140 bytes");

struct MaterialTextureSlot {
    GpuTextureRef texture;  // may be null: a stand-in is bound at draw time
    std::string sampler;
    HashedName sampler_key;
};

struct MaterialUniform {
    HashedName key;
    uint16_t count = 0;  // elements of the uniform's type
    uint16_t first = 0;  // its first vector in the material's store
    uint16_t vectors_per_element = 1;
};

class NyxaMaterial {
    // A material's own name, which copies do not take: a copy starts without one and an assigned
    // material keeps its own.
    struct OwnName {
        std::string text;
        OwnName() = default;
        explicit OwnName(std::string name) : text(std::move(name)) {}
        OwnName(const OwnName&) {}
        OwnName& operator=(const OwnName&) { return *this; }
    };

public:
    // Bits of `state_flags`.
    static constexpr uint8_t k_blend = 0x1;
    static constexpr uint8_t k_separate_alpha = 0x2;
    static constexpr uint8_t k_depth_test = 0x4;
    static constexpr uint8_t k_depth_write = 0x8;
    // Bit of `pass_bits`: the draw writes no colour.
    static constexpr uint32_t k_pass_no_color = 0x100;
    // Blend modes 2 to 28 composite in the shader over the picture drawn before.
    static constexpr int k_first_shader_blend = 2;
    static constexpr int k_last_blend = 28;
    static constexpr int k_known_sampler_count = 10;
    // A uniform's run is addressed by 16-bit vector indices.
    static constexpr size_t k_max_uniform_vectors = 0xFFFF;

    NyxaMaterial();
    explicit NyxaMaterial(const std::string& name);
    explicit NyxaMaterial(const char* name);
    // Copies take everything but the name: a per-entity variant is not the named original.
    NyxaMaterial(const NyxaMaterial& other) = default;
    NyxaMaterial& operator=(const NyxaMaterial& other) = default;
    ~NyxaMaterial() = default;

    MaterialParams& get_params() { return params; }
    const MaterialParams& get_params() const { return params; }
    void set_params(const MaterialParams& block) { params = block; }
    int get_shading_model() const { return shading_model; }
    void set_shading_model(int model) { shading_model = model; }
    int get_blend_type() const { return blend_type; }
    const std::string& get_name() const { return name.text; }
    // Names the material and selects the database's program of that name.
    void set_name(const std::string& material_name) {
        name.text = material_name;
        program = HashedName(material_name.c_str());
    }

    // Stores `count` elements of 4 floats each. A uniform stored before is overwritten in place,
    // at most as many elements as it was first stored with; a new one is kept only when the
    // material's shader database knows the name, and while all of them fit in
    // k_max_uniform_vectors (refused with a log line beyond).
    void set_uniform(const std::string& uniform, uint16_t count, const float* vectors);
    void set_uniform_vec4(const std::string& uniform, const float* vector) { set_uniform(uniform, 1, vector); }
    // Each value stored as (value, 0, 0, 0).
    void set_uniform_floats(const std::string& uniform, uint16_t count, const float* values);
    // `count` column-major matrices of 16 floats, four vectors each.
    void set_uniform_mat4(const std::string& uniform, uint16_t count, const float* matrices);
    bool shader_has_uniform(const std::string& uniform) const;
    // Hands the data to the device under the database's uniform of that name, if there is one.
    void upload_uniform(const std::string& uniform, uint16_t count, const float* data) const;
    // The stored vectors of a uniform, or null when it is not stored.
    const float* get_uniform(const std::string& uniform, uint16_t* count = nullptr) const;

    // Replaces the slot of that sampler or adds one; a null texture is bound as "transparent".
    void set_texture(GpuTextureRef texture, const char* sampler);
    GpuTextureRef get_texture(const char* sampler) const;
    bool has_texture(const char* sampler) const;
    void remove_texture(const char* sampler);
    const std::vector<MaterialTextureSlot>& get_textures() const { return textures; }
    const std::array<float, 12>& get_texture_used() const { return texture_used; }

    // One of the table's names, case and all; an unknown name changes nothing.
    void set_blend_type_by_name(const std::string& blend_name);
    void set_blend_type(int type);
    // The table's name of a type, or null outside 0..28.
    static const char* blend_type_name(int type);

    // The database's program for `program` and `defines`, made on first use; invalid when unknown.
    gfx::ProgramHandle get_program() const;
    // Whether the material's shader database has a program of its name at all, built or not.
    bool program_is_known() const;
    // Stores the parameter uniforms and hands uniforms and textures to the device (unless
    // `state_only`), then sets the draw state.
    void apply(bool state_only = false);
    // The draw state `apply` sets.
    uint64_t render_state() const;

    HashedName program;
    ShaderDefineChoices defines;
    uint8_t state_flags = k_depth_test | k_depth_write | 0x40;
    uint32_t blend_src_rgb = 4;
    uint32_t blend_dst_rgb = 5;
    uint32_t blend_src_alpha = 4;
    uint32_t blend_dst_alpha = 5;
    uint8_t cull_flags = 0;  // bit 0 culls clockwise faces, bit 1 counter-clockwise ones
    uint64_t extra_state = 0;
    // The third is the image-light intensity ("u_map_intensity"); the others belong to the passes.
    std::array<float, 6> state_floats{1, 1, 0, 1, 0, 1};
    std::array<float, 4> tex_flip{0, 0, 1, -1};
    std::array<float, 3> state_tail{1, 1, -1};
    std::string texture_dir = "res/texture/";
    MaterialEffects effects;
    uint16_t options = 1;
    uint32_t pass_bits = 0;
    uint8_t shader_db_slot = 0;  // 0 the built-in database, 1 the case's own
    // Both faces drawn whatever the engine's culling; models set it.
    bool double_sided = false;
    // Below this alpha a masked model's fragment would be dropped; kept for the shaders that mask.
    float alpha_cutoff = 0.5f;

private:
    ShaderDatabaseRef database() const;
    void store_uniform(const ShaderDatabase* db, std::string_view uniform, uint16_t count, uint16_t vectors_per_element,
                       const float* vectors);
    void store_vec4(const ShaderDatabase* db, std::string_view uniform, float x, float y, float z, float w);
    void store_parameter_uniforms(const ShaderDatabase* db);
    void bind_textures(const ShaderDatabase& db);

    MaterialParams params;
    int blend_type = 0;
    std::vector<MaterialTextureSlot> textures;
    std::array<float, 12> texture_used{};
    std::vector<std::array<float, 4>> uniform_values;
    // Found by a view of the name, so that storing the parameters every draw allocates nothing.
    std::map<std::string, MaterialUniform, std::less<>> uniforms;
    int shading_model = 0;
    OwnName name;
};

}  // namespace ae
