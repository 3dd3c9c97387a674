/*
 * Holds a material's parameters, texture slots and per-pass shaders, and feeds them to GL shaders
 * in two ways. upload_uniforms sets the fixed-name uniforms on each draw. register_map_uniforms
 * hands shaders descriptors that point into this material's map fields. Because those descriptors
 * hold pointers, every shader that accepted one is remembered weakly and cleared of them when the
 * material is destroyed. The material's kind picks a display name, a shader define and the extra
 * uniforms it uploads.
 */
#include "engine/rendering/direct-gl/material.h"

#include <algorithm>
#include <cstdio>

#include "engine/log/log.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/direct-gl/uniform_codes.h"

namespace ae {

namespace {

// One value for each MaterialParam index, 24 in all, in the order of that enum.
constexpr std::array<float, k_material_param_count> k_default_params = {
    1, 1, 1,        // ambient
    1, 1, 1,        // diffuse
    0.5f, 0.5f, 0.5f,  // specular
    0, 0, 0,        // emissive colour
    1,              // emissive intensity
    20,             // shininess
    1,              // opacity
    1,              // reflectivity
    0.98f,          // refraction ratio
    0, 0, 0, 0,     // roughness, metalness, clear coat, clear coat roughness
    1, 0.5f, 0.5f,  // mojo lighting weight, paint and image reference intensities
};

struct MaterialKind {
    const char* name;
    const char* define;  // null: none
};

// Indexed by MaterialType, so an entry's position is the kind's number; a null define adds none.
constexpr MaterialKind k_kinds[MATERIAL_TYPE_COUNT] = {
    {"LineBasicMaterial", "BASIC"},     {"LineDashedMaterial", nullptr},     {"AbstractMaterial", nullptr},
    {"MeshBasicMaterial", "BASIC"},     {"MeshDepthMaterial", nullptr},      {"MeshLambertMaterial", "LAMBERT"},
    {"MeshNormalMaterial", nullptr},    {"MeshPhongMaterial", "PHONG"},      {"MeshPhysicalMaterial", "PHYSICAL"},
    {"MeshMojoMaterial", "MOJO"},       {"MeshOcclusionMaterial", "OCCLUSION"}, {"MeshWarpMaterial", "WARP"},
    {"MeshTextureRgbaMaterial", nullptr}, {"MeshStandardMaterial", "STANDARD"}, {"MeshToonMaterial", nullptr},
    {"PointsMaterial", nullptr},        {"RawShaderMaterial", nullptr},      {"ShaderMaterial", nullptr},
    {"ShadowMaterial", nullptr},
};

}  // namespace

Material::Material() : _params(k_default_params) {}

// _registered_with is not copied: the descriptors the other material registered point into its own
// fields, and removing them stays its job.
Material::Material(const Material& other)
    : Resource(), _params(other._params), _textures(other._textures), _maps(other._maps),
      _flip_env_map(other._flip_env_map), _type(other._type), _lights_enabled(other._lights_enabled),
      _receive_shadow(other._receive_shadow), _shaders(other._shaders) {}

Material::~Material() { _forget_descriptors(); }

void Material::_forget_descriptors() {
    for (const std::weak_ptr<Shader>& weak : _registered_with) {
        // The range [this, this + 1) covers this material's own bytes, where every registered
        // value pointer points; shaders the cache has already dropped are skipped.
        if (std::shared_ptr<Shader> shader = weak.lock()) shader->remove_uniform_descriptors(this, this + 1);
    }
    _registered_with.clear();
}

void Material::assign_shading(const Material& other) {
    // The guard keeps self-assignment away from the containers. The plain values are copied either
    // way, and of the map fields only the environment-map intensity is taken.
    if (&other != this) {
        _shaders = other._shaders;
        _textures = other._textures;
    }
    _params = other._params;
    _lights_enabled = other._lights_enabled;
    _maps.env_map_intensity = other._maps.env_map_intensity;
}

// Copies values only; textures and shaders stay this material's own.
void Material::copy_render_params(const Material& other) {
    _params = other._params;
    _maps = other._maps;
    _flip_env_map = other._flip_env_map;
    _type = other._type;
    _lights_enabled = other._lights_enabled;
    _receive_shadow = other._receive_shadow;
}

void Material::set_shader(const std::shared_ptr<Shader>& shader, int pass) {
    _shaders[pass] = shader;
    // Availability follows the shader just set, whatever the other passes hold.
    _available = shader && shader->is_available();
    // Raw-shader materials get no map descriptors.
    if (_type != MATERIAL_RAW_SHADER) register_map_uniforms(shader);
}

void Material::register_map_uniforms(const std::shared_ptr<Shader>& shader) {
    // Without textures no map uniform is registered, not even offsetRepeat.
    if (!shader || _textures.empty()) return;
    struct Entry {
        const char* slot;  // null: always
        const char* uniform;
        int code;
        const void* value;
    };
    const Entry entries[] = {
        {nullptr, "offsetRepeat", UNIFORM_VEC4_VALUE, _maps.offset_repeat},
        {"envMap", "envMapIntensity", UNIFORM_FLOAT_VALUE, &_maps.env_map_intensity},
        {"envMap", "flipEnvMap", UNIFORM_FLOAT_VALUE, &_flip_env_map},
        {"bumpMap", "bumpScale", UNIFORM_FLOAT_VALUE, &_maps.bump_scale},
        {"normalMap", "normalScale", UNIFORM_VEC2_VALUE, _maps.normal_scale},
        {"displacementMap", "displacementScale", UNIFORM_FLOAT_VALUE, &_maps.displacement_scale},
        {"displacementMap", "displacementBias", UNIFORM_FLOAT_VALUE, &_maps.displacement_bias},
        {"lightMap", "lightMapIntensity", UNIFORM_FLOAT_VALUE, &_maps.light_map_intensity},
        {"aoMap", "aoMapIntensity", UNIFORM_FLOAT_VALUE, &_maps.ao_map_intensity},
    };
    bool kept = false;
    for (const Entry& entry : entries) {
        // An entry tied to a slot is registered only when the material has a texture of that name.
        // The descriptors carry pointers to this material's fields rather than copies of their
        // values.
        if (entry.slot && !has_texture(entry.slot)) continue;
        kept |= shader->add_uniform_descriptor({entry.uniform, entry.code, entry.value}) == 1;
    }
    // A shader is remembered only when at least one descriptor returned 1, so the destructor
    // visits just those shaders.
    if (kept) _registered_with.push_back(shader);
}

std::shared_ptr<Shader> Material::get_shader(int pass) const {
    const auto found = _shaders.find(pass);
    // Null for a pass with no shader.
    return found == _shaders.end() ? nullptr : found->second;
}

bool Material::texture_name_taken(const std::string& name) const {
    if (!has_texture(name)) return false;
    print_log(LEVEL_WARN, MODULE_DEFAULT, "Texture areadly exist !");
    return true;
}

void Material::add_texture(const std::shared_ptr<Texture>& texture, const std::string& name) {
    // The name check comes first, so a taken name is warned of even for a null texture.
    if (texture_name_taken(name)) return;
    if (texture && texture->is_available()) _textures.push_back({texture, name});
}

void Material::replace_texture(const std::shared_ptr<Texture>& texture, const std::string& name) {
    // Only an existing slot is changed; an unknown name adds nothing.
    if (!texture || !texture->is_available()) return;
    for (TextureSlot& slot : _textures) {
        if (slot.name == name) {
            slot.texture = texture;
            return;
        }
    }
}

void Material::remove_texture(const std::string& name) {
    // Removes every slot of that name; an unknown name changes nothing.
    _textures.erase(std::remove_if(_textures.begin(), _textures.end(),
                                   [&](const TextureSlot& slot) { return slot.name == name; }),
                    _textures.end());
}

bool Material::has_texture(const std::string& name) const { return find_texture(name) != nullptr; }

// Returns the first slot of the name, or null.
Texture* Material::find_texture(const std::string& name) const {
    for (const TextureSlot& slot : _textures) {
        if (slot.name == name) return slot.texture.get();
    }
    return nullptr;
}

int Material::get_texture_type(const std::string& name) const {
    const Texture* texture = find_texture(name);
    return texture ? static_cast<int>(texture->get_kind()) : k_no_texture_type;
}

void Material::_print_slot_names() const {
    std::printf("available texture name are listed as followed:");
    for (const TextureSlot& slot : _textures) std::printf(" %s ", slot.name.c_str());
    std::printf("\n");
}

unsigned Material::get_texture_id(const std::string& name) const {
    // Takes the last slot of the name; with none, it prints the available names and returns 0.
    const TextureSlot* last = nullptr;
    for (const TextureSlot& slot : _textures) {
        if (slot.name == name) last = &slot;
    }
    if (last) return last->texture->get_texture_id();
    std::printf("ERROR: get_texture_id failed: the input texture name is %s. ", name.c_str());
    _print_slot_names();
    return 0;
}

void Material::set_texture_id(unsigned gl_name, const std::string& name) {
    for (TextureSlot& slot : _textures) {
        if (slot.name == name) {
            // Replaces the slot's texture with one built from the GL name; the slot keeps its
            // place in the list and so its texture unit.
            slot.texture = std::make_shared<Texture>(gl_name);
            return;
        }
    }
    std::printf("ERROR: set_texture_id failed: the input texture name is %s. ", name.c_str());
    _print_slot_names();
}

std::string Material::get_type_name() const {
    // The count itself gets a numbered name, Material_type_19, and any value outside 0 to 19 falls
    // back to the Phong name.
    if (_type == MATERIAL_TYPE_COUNT) return "Material_type_" + std::to_string(MATERIAL_TYPE_COUNT);
    if (_type < 0 || _type > MATERIAL_TYPE_COUNT) return k_kinds[MATERIAL_MESH_PHONG].name;
    return k_kinds[_type].name;
}

std::map<std::string, std::string> Material::get_type_defines() const {
    // Example: type 7 gives {"PHONG", ""}; a kind with no define, or a type outside the table,
    // gives an empty map.
    if (_type < 0 || _type >= MATERIAL_TYPE_COUNT || !k_kinds[_type].define) return {};
    return {{k_kinds[_type].define, ""}};
}

void Material::upload_uniforms(Shader* shader) {
    // set_vec3 is given a pointer to the first of three consecutive parameters.
    shader->set_vec3("diffuse", &_params[PARAM_DIFFUSE]);
    shader->set_float("opacity", _params[PARAM_OPACITY]);
    shader->set_vec3("ambient", &_params[PARAM_AMBIENT]);
    const float intensity = _params[PARAM_EMISSIVE_INTENSITY];
    // Emissive is premultiplied by its intensity: colour (1, 0.5, 0) at intensity 2 uploads (2, 1,
    // 0).
    const float emissive[3] = {_params[PARAM_EMISSIVE] * intensity, _params[PARAM_EMISSIVE + 1] * intensity,
                               _params[PARAM_EMISSIVE + 2] * intensity};
    shader->set_vec3("emissive", emissive);
    shader->set_float("reflectivity", _params[PARAM_REFLECTIVITY]);
    shader->set_float("refractionRatio", _params[PARAM_REFRACTION_RATIO]);
    // The shadow flag is sent as an int, 1 or 0.
    const int receive = _receive_shadow ? 1 : 0;
    shader->set_int("receiveShadow", &receive);
    switch (_type) {
        case MATERIAL_MESH_PHONG:
            shader->set_vec3("specular", &_params[PARAM_SPECULAR]);
            shader->set_float("shininess", _params[PARAM_SHININESS]);
            break;
        // Physical shares the standard kind's roughness and metalness and adds the two clear-coat
        // values.
        case MATERIAL_MESH_PHYSICAL:
        case MATERIAL_MESH_STANDARD:
            shader->set_float("roughness", _params[PARAM_ROUGHNESS]);
            shader->set_float("metalness", _params[PARAM_METALNESS]);
            if (_type == MATERIAL_MESH_PHYSICAL) {
                shader->set_float("clearCoat", _params[PARAM_CLEAR_COAT]);
                shader->set_float("clearCoatRoughness", _params[PARAM_CLEAR_COAT_ROUGHNESS]);
            }
            break;
        case MATERIAL_MESH_MOJO:
            shader->set_float("mojo_imageReferenceIntensity", _params[PARAM_MOJO_IMAGE_REFERENCE]);
            shader->set_float("mojo_paintReferenceIntensity", _params[PARAM_MOJO_PAINT_REFERENCE]);
            shader->set_float("mojo_lightingWeight", _params[PARAM_MOJO_LIGHTING_WEIGHT]);
            break;
        // Other kinds upload only the common values above.
        default:
            break;
    }
}

}  // namespace ae
