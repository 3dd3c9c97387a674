// The direct-GL renderer's material: shading parameters uploaded as uniforms of fixed names, named
// texture slots bound to units in list order, a kind that picks extra uniforms and a shader
// define, and one shader per render pass.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/resource-manager/resource.h"

namespace ae {

class Shader;
class Texture;

enum MaterialType : int {
    MATERIAL_LINE_BASIC = 0,
    MATERIAL_MESH_BASIC = 3,
    MATERIAL_MESH_PHONG = 7,
    MATERIAL_MESH_PHYSICAL = 8,
    MATERIAL_MESH_MOJO = 9,
    MATERIAL_MESH_STANDARD = 13,
    MATERIAL_RAW_SHADER = 16,
    MATERIAL_TYPE_COUNT = 19,
};

// Indices into the parameter block.
enum MaterialParam : int {
    PARAM_AMBIENT = 0,
    PARAM_DIFFUSE = 3,
    PARAM_SPECULAR = 6,
    PARAM_EMISSIVE = 9,
    PARAM_EMISSIVE_INTENSITY = 12,
    PARAM_SHININESS = 13,
    PARAM_OPACITY = 14,
    PARAM_REFLECTIVITY = 15,
    PARAM_REFRACTION_RATIO = 16,
    PARAM_ROUGHNESS = 17,
    PARAM_METALNESS = 18,
    PARAM_CLEAR_COAT = 19,
    PARAM_CLEAR_COAT_ROUGHNESS = 20,
    PARAM_MOJO_LIGHTING_WEIGHT = 21,
    PARAM_MOJO_PAINT_REFERENCE = 22,
    PARAM_MOJO_IMAGE_REFERENCE = 23,
};
constexpr int k_material_param_count = 24;

// Fields of the texture maps, reached by the shaders only through uniform descriptors.
struct MaterialMapParams {
    float offset_repeat[4] = {0.0f, 1.0f, 1.0f, -1.0f};  // maps v to 1 - v: images are stored top row first
    float ao_map_intensity = 1.0f;
    float light_map_intensity = 1.0f;
    float env_map_intensity = 0.0f;
    float bump_scale = 1.0f;
    float normal_scale[2] = {1.0f, 1.0f};
    float displacement_scale = 1.0f;
    float displacement_bias = 0.0f;
};

struct TextureSlot {
    std::shared_ptr<Texture> texture;
    std::string name;  // the sampler's name in the shader
};

class Material : public Resource {
public:
    Material();
    // A new unnamed material sharing the other's textures and shaders.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    // Takes this material's descriptors out of the shaders it registered them with: the shaders
    // are cached and outlive it.
    ~Material() override;

    void assign_shading(const Material& other);
    void copy_render_params(const Material& other);

    // Replaces the pass's shader; registers the texture-map uniforms unless the kind is raw.
    void set_shader(const std::shared_ptr<Shader>& shader, int pass = 0);
    void register_map_uniforms(const std::shared_ptr<Shader>& shader);
    std::shared_ptr<Shader> get_shader(int pass = 0) const;

    // A null or unavailable texture is ignored; a taken name is warned of and ignored.
    void add_texture(const std::shared_ptr<Texture>& texture, const std::string& name);
    bool texture_name_taken(const std::string& name) const;
    void replace_texture(const std::shared_ptr<Texture>& texture, const std::string& name);
    void remove_texture(const std::string& name);
    bool has_texture(const std::string& name) const;
    Texture* find_texture(const std::string& name) const;
    int get_texture_type(const std::string& name) const;
    unsigned get_texture_id(const std::string& name) const;
    void set_texture_id(unsigned gl_name, const std::string& name);
    const std::vector<TextureSlot>& get_textures() const { return _textures; }

    float* get_params() { return _params.data(); }
    MaterialMapParams& get_map_params() { return _maps; }
    void set_flip_env_map(float flip) { _flip_env_map = flip; }
    void set_lights_enabled(bool enabled) { _lights_enabled = enabled; }
    bool lights_enabled() const { return _lights_enabled; }
    void set_receive_shadow(bool receive) { _receive_shadow = receive; }
    void set_type(int type) { _type = type; }
    int get_type() const { return _type; }
    std::string get_type_name() const;
    std::map<std::string, std::string> get_type_defines() const;

    // Into the shader bound for this draw.
    virtual void upload_uniforms(Shader* shader);

private:
    void _print_slot_names() const;
    void _forget_descriptors();

    std::array<float, k_material_param_count> _params;
    std::vector<TextureSlot> _textures;
    MaterialMapParams _maps;
    float _flip_env_map = -1.0f;
    int _type = MATERIAL_MESH_BASIC;
    bool _lights_enabled = true;
    bool _receive_shadow = true;
    std::map<int, std::shared_ptr<Shader>> _shaders;
    // Where this material registered descriptors; weak, as the cache may drop a shader first.
    std::vector<std::weak_ptr<Shader>> _registered_with;
};

}  // namespace ae
