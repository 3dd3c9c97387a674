/*
 * Builds an engine material for one glTF material. It starts from a copy of the template with
 * shadow, mesh-type and morph defines set. MaterialBuilder then applies, in order, the material's
 * additional values, its extras, its metallic-roughness values, the first extension, the sheen and
 * subsurface extensions and finally name-based cases. Every step writes into the same NyxaMaterial
 * and the MaterialParams it exposes, so a later step can override an earlier one. Texture
 * references pass through load_gltf_texture, which checks the texture, image and sampler indices,
 * resolves the image uri against the model's directory and keys the texture by that path.
 */
#include "engine/loader/gltf_material.h"

#include <map>
#include <string>

#include <GLES3/gl3.h>
#include <tiny_gltf.h>

#include "engine/loader/case_paths.h"
#include "engine/log/log.h"
#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/texture_files.h"

namespace ae {

namespace {

using ParameterMap = std::map<std::string, tinygltf::Parameter>;

constexpr int k_model_none = 0;
constexpr int k_model_mesh = 1;
constexpr int k_model_pbr = 2;
constexpr int k_model_cloth = 7;
// A template already on this model keeps only what the additional values set: create_gltf_material
// returns before extras, metallic-roughness values, extensions and names.
constexpr int k_model_custom = 8;
// The further texture keys of the metallic-roughness values and the Blinn-Phong exponent key.
constexpr const char* k_diffuse_texture_key = "diffuseTexture";
constexpr const char* k_shininess_key = "shininessFactor";
// Bound as s_skinLut, with linear filtering, for materials whose name contains "skin".
constexpr const char* k_skin_lut = "res/texture/env/skinLut.png";

const HashedName k_shadow_mapping("NYXA_SHADOW_MAPPING");
const HashedName k_mesh_type("NYXA_MESH_TYPE");
const HashedName k_mesh_rigid("NYXA_MESH_RIGID");
const HashedName k_mesh_skin("NYXA_MESH_SKIN");
const HashedName k_use_morph("NYXA_USE_MORPH");
const HashedName k_normal_mapping("NYXA_NORMAL_MAPPING");
const HashedName k_mesh_lighting("NYXA_MESH_LIGHTING");
const HashedName k_lighting_none("NYXA_LIGHTING_NONE");
const HashedName k_lighting_blinn("NYXA_LIGHTING_BLINN");
const HashedName k_lighting_pbr("NYXA_LIGHTING_PBR");
const HashedName k_anisotropy("NYXA_ANISOTROPY");
const HashedName k_skin("NYXA_SKIN");
const HashedName k_skin_curvature("NYXA_SKIN_CURV");
const HashedName k_enabled("NYXA_ENABLED");
const HashedName k_disabled("NYXA_DISABLED");

// `n` numbers: an array of n, or for one a plain number.
bool numbers(const tinygltf::Parameter& p, size_t n, double* out) {
    // An array must have exactly n numbers, so [1, 0, 0] does not serve as a four-component color.
    // A plain number is taken only when n is 1.
    if (p.number_array.size() == n) {
        for (size_t i = 0; i < n; ++i) out[i] = p.number_array[i];
        return true;
    }
    if (n == 1 && p.has_number_value) {
        out[0] = p.number_value;
        return true;
    }
    return false;
}

// Keeps only what the builder reads. Arrays lose their non-number elements, so [1, "x", 2] becomes
// [1, 2]. Objects keep only their number members, which is where mojoFactor's named values come
// from.
tinygltf::Parameter parameter_of(const tinygltf::Value& value) {
    tinygltf::Parameter p;
    if (value.IsString()) {
        p.string_value = value.Get<std::string>();
    } else if (value.IsNumber()) {
        p.number_value = value.GetNumberAsDouble();
        p.has_number_value = true;
    } else if (value.IsBool()) {
        p.bool_value = value.Get<bool>();
    } else if (value.IsArray()) {
        for (size_t i = 0; i < value.ArrayLen(); ++i) {
            if (value.Get(int(i)).IsNumber()) p.number_array.push_back(value.Get(int(i)).GetNumberAsDouble());
        }
    } else if (value.IsObject()) {
        for (const std::string& key : value.Keys()) {
            if (value.Get(key).IsNumber()) p.json_double_value[key] = value.Get(key).GetNumberAsDouble();
        }
    }
    return p;
}

ParameterMap entries_of(const tinygltf::Value& object) {
    ParameterMap entries;
    if (!object.IsObject()) return entries;
    for (const std::string& key : object.Keys()) entries.emplace(key, parameter_of(object.Get(key)));
    return entries;
}

// Flattens one level: each extras member that is an object contributes its entries. On a repeated
// key the first entry inserted is kept, since insert does not replace.
ParameterMap extras_values(const tinygltf::Material& material) {
    ParameterMap entries;
    if (!material.extras.IsObject()) return entries;
    for (const std::string& key : material.extras.Keys()) {
        for (auto& entry : entries_of(material.extras.Get(key))) entries.insert(std::move(entry));
    }
    return entries;
}

// Only the first extension in the map's iteration order is read. A material without extensions
// gives an empty map.
ParameterMap first_extension_values(const tinygltf::Material& material) {
    return material.extensions.empty() ? ParameterMap() : entries_of(material.extensions.begin()->second);
}

const tinygltf::Parameter* find(const ParameterMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

class MaterialBuilder {
public:
    // _params refers to the target's own parameters, so every write lands in the material
    // directly.
    MaterialBuilder(const tinygltf::Model& model, NyxaMaterial& target, const ParsedFilePath& parts)
        : _model(model), _target(target), _parts(parts), _params(target.get_params()) {}

    // Binds when loaded; gives whether it did.
    bool bind(const tinygltf::Parameter& reference, const char* sampler) {
        // A reference with texture index -1 gives null without a log line. The sampler then keeps
        // whatever texture the template had.
        GpuTextureRef texture = load_gltf_texture(_model, reference, _parts);
        if (!is_live(texture)) return false;
        _target.set_texture(std::move(texture), sampler);
        return true;
    }
    // Binds a texture the resource system already holds under `name`. With no resource system or
    // no such texture, the sampler is left unchanged.
    void bind_named(const HashedName& name, const char* sampler) {
        const NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
        GpuTextureRef texture = resources ? resources->find_texture(name) : nullptr;
        if (is_live(texture)) _target.set_texture(std::move(texture), sampler);
    }
    void base_color(const tinygltf::Parameter& p) {
        double v[4];
        if (!numbers(p, 4, v)) return;
        for (int i = 0; i < 4; ++i) _params.base_color[i] = float(v[i]);
        // An alpha of 0 is taken as opaque: [1, 0, 0, 0] gives opaque red.
        if (v[3] == 0.0) _params.base_color[3] = 1.0f;
    }
    void color_texture(const tinygltf::Parameter& p) {
        // A bound color texture also lifts a zero alpha to 1, so the texture is not drawn
        // invisible.
        if (bind(p, "s_texColor") && _params.base_color[3] == 0.0f) _params.base_color[3] = 1.0f;
    }

    void additional_values(const ParameterMap& values) {
        // The map iterates keys in sorted order, so emissiveFactor is applied before
        // emissiveTexture, and alphaCutoff before alphaMode.
        for (const auto& [key, p] : values) {
            double v[3];
            if (key == "alphaMode") {
                _target.set_blend_type_by_name(p.string_value);
            } else if (key == "alphaCutoff") {
                if (numbers(p, 1, v)) _target.alpha_cutoff = float(v[0]);
            } else if (key == "doubleSided") {
                _target.double_sided = p.bool_value;
            } else if (key == "emissiveFactor") {
                if (numbers(p, 3, v)) {
                    for (int i = 0; i < 3; ++i) _params.emissive[i] = float(v[i]);
                }
            } else if (key == "emissiveTexture") {
                bind(p, "s_texEmissive");
                // A still-black emissive becomes white so the emissive texture shows, while a
                // nonzero emissiveFactor is kept. This happens whether or not the texture bound.
                if (_params.emissive[0] == 0.0f && _params.emissive[1] == 0.0f && _params.emissive[2] == 0.0f) {
                    _params.emissive[0] = _params.emissive[1] = _params.emissive[2] = 1.0f;
                }
            } else if (key == "normalTexture") {
                // Normal mapping is enabled only when the normal texture actually bound.
                if (bind(p, "s_texNormal")) _target.defines[k_normal_mapping] = k_enabled;
            } else if (key == "occlusionTexture") {
                bind(p, "s_occlusion");
            }
        }
    }

    void extras(const ParameterMap& extras) {
        const tinygltf::Parameter* model = find(extras, "shadingModel");
        // Only a Lambert or Phong shading model switches to the mesh program. Lambert gets no
        // lighting and Phong gets Blinn-Phong.
        if (!model || (model->string_value != "Lambert" && model->string_value != "Phong")) return;
        _target.program = HashedName("mesh");
        _target.set_shading_model(k_model_mesh);
        _target.defines[k_mesh_lighting] = model->string_value == "Lambert" ? k_lighting_none : k_lighting_blinn;
        double v[3];
        // A baseColorFactor in extras is applied here. The material's own baseColorFactor, read
        // later in metallic_roughness, overrides it.
        if (const tinygltf::Parameter* p = find(extras, "baseColorFactor")) base_color(*p);
        // Specular color takes three numbers, and its fourth component is set to 1.
        if (const tinygltf::Parameter* p = find(extras, "specularColorFactor"); p && numbers(*p, 3, v)) {
            for (int i = 0; i < 3; ++i) _params.blinn_phong_specular[i] = float(v[i]);
            _params.blinn_phong_specular[3] = 1.0f;
        }
        if (const tinygltf::Parameter* p = find(extras, k_shininess_key); p && numbers(*p, 1, v)) {
            // Component 0 is set to 1 and component 1 takes the exponent.
            _params.blinn_phong[0] = 1.0f;
            _params.blinn_phong[1] = float(v[0]);
        }
    }

    // Gives whether a physically based key was met.
    bool metallic_roughness(const ParameterMap& values) {
        bool pbr = false;
        double v[1];
        // Sorted keys put baseColorFactor ahead of baseColorTexture, so color_texture sees the
        // factor's alpha. diffuseTexture sorts after both.
        for (const auto& [key, p] : values) {
            if (key == "baseColorFactor") {
                base_color(p);
            } else if (key == "baseColorTexture" || key == k_diffuse_texture_key) {
                color_texture(p);
            } else if (key == "metallicFactor") {
                pbr = true;
                if (numbers(p, 1, v)) _params.metallic = float(v[0]);
            } else if (key == "roughnessFactor") {
                pbr = true;
                if (numbers(p, 1, v)) _params.roughness = float(v[0]);
            } else if (key == "metallicRoughnessTexture") {
                pbr = true;
                bind(p, "s_metallicRoughness");
            }
        }
        // Only a material still on no shading model becomes physically based, so a Lambert or
        // Phong model set by extras stays. The same cubemap serves both irradiance and radiance.
        if (pbr && _target.get_shading_model() == k_model_none) {
            _target.set_shading_model(k_model_pbr);
            _target.defines[k_mesh_lighting] = k_lighting_pbr;
            bind_named(NyxaResourceSystem::k_cubemap, "s_cubeIrradiance");
            bind_named(NyxaResourceSystem::k_cubemap, "s_cubeRadiance");
        }
        return pbr;
    }

    void first_extension(const ParameterMap& first, bool anisotropic) {
        double v[3];
        // Anisotropy is read only when physically based keys were met and the name asks for it.
        // Clear coat values are read for any material.
        if (anisotropic) {
            if (const tinygltf::Parameter* p = find(first, "anisotropyDirection"); p && numbers(*p, 3, v)) {
                for (int i = 0; i < 3; ++i) _params.anisotropy[i] = float(v[i]);
            }
            if (const tinygltf::Parameter* p = find(first, "anisotropyFactor")) {
                // anisotropyFactor enables the define even when it is not a single number. A
                // single number goes into the fourth component.
                _target.defines[k_anisotropy] = k_enabled;
                if (numbers(*p, 1, v)) _params.anisotropy[3] = float(v[0]);
            }
        }
        if (const tinygltf::Parameter* p = find(first, "clearCoatFactor"); p && numbers(*p, 1, v)) {
            _params.clear_coat = float(v[0]);
        }
        if (const tinygltf::Parameter* p = find(first, "clearCoatRoughness"); p && numbers(*p, 1, v)) {
            _params.clear_coat_roughness = float(v[0]);
        }
    }

    void extensions(const tinygltf::Material& material) {
        if (const auto sheen = material.extensions.find("KHR_materials_sheen"); sheen != material.extensions.end()) {
            // Each extension present turns its feature on before its color and texture are read,
            // so the feature stays on even when neither is given.
            _params.sheen_enabled = 1;
            read_gltf_extension_params(sheen->second, _params.sheen_color, "s_texSheen", _target, _model, _parts);
        }
        if (const auto sub = material.extensions.find("KHR_materials_subsurface"); sub != material.extensions.end()) {
            _params.subsurface_enabled = 1;
            read_gltf_extension_params(sub->second, _params.subsurface_color, "s_texSubsurface", _target, _model,
                                       _parts);
        }
    }

    void named(const std::string& name, const ParameterMap& values, const ParameterMap& first) {
        // Name substrings choose special programs. An occlusion material draws no color and stops
        // here, as does texture_rgba. "skin" and "mojo_rgba" can both apply, as in
        // "skin_mojo_rgba".
        if (name.find("occlusion_rgba") != std::string::npos) {
            _target.program = HashedName("occlusion");
            _target.pass_bits |= NyxaMaterial::k_pass_no_color;
            return;
        }
        if (name.find("texture_rgba") != std::string::npos) {
            _target.program = HashedName("mesh");
            _target.defines[k_mesh_lighting] = k_lighting_none;
            // With a color texture bound, the color factor is forced to white so the texture shows
            // unchanged.
            if (_target.has_texture("s_texColor")) {
                for (float& c : _params.base_color) c = 1.0f;
            }
            return;
        }
        if (name.find("skin") != std::string::npos) skin(first);
        if (name.find("mojo_rgba") != std::string::npos) mojo(values);
    }

private:
    void skin(const ParameterMap& first) {
        if (NyxaResourceSystem* resources = NyxaResourceSystem::get_instance()) {
            TextureSource source;
            source.path = k_skin_lut;
            // The look-up table is loaded from, and keyed by, its fixed path.
            GpuTextureRef lut =
                resources->load_texture(source, HashedName(k_skin_lut), gl_filters_to_sampler_flags(GL_LINEAR, GL_LINEAR));
            if (is_live(lut)) {
                _target.set_texture(std::move(lut), "s_skinLut");
                _target.defines[k_skin] = k_enabled;
            }
        }
        // The curvature define is set only when the curvature texture bound.
        if (const tinygltf::Parameter* p = find(first, "curvatureTexture"); p && bind(*p, "s_texCurvature")) {
            _target.defines[k_skin_curvature] = k_enabled;
        }
    }

    void mojo(const ParameterMap& values) {
        _target.program = HashedName("mojo_rgba");
        bind_named(HashedName("cameraBackground"), "s_cameraBackground");
        // The three named values fill x, y and z. w stays 0, as does any named value that is
        // missing or equal to -1.
        float mojo[4] = {0, 0, 0, 0};
        for (const auto& [key, p] : values) {
            if (key == "mojoDiffuseTexture" || key == k_diffuse_texture_key) {
                color_texture(p);
            } else if (key == "mojoFactor") {
                const char* names[3] = {"lightingWeight", "paintRefIntensity", "imageRefIntensity"};
                for (int i = 0; i < 3; ++i) {
                    const auto found = p.json_double_value.find(names[i]);
                    if (found != p.json_double_value.end() && found->second != -1.0) mojo[i] = float(found->second);
                }
                // The uniform is set for the mojoFactor key, after its named values are read.
                _target.set_uniform_vec4("u_mojo_fator", mojo);
            }
        }
    }

    const tinygltf::Model& _model;
    NyxaMaterial& _target;
    const ParsedFilePath& _parts;
    MaterialParams& _params;
};

}  // namespace

GpuTextureRef load_gltf_texture(const tinygltf::Model& model, const tinygltf::Parameter& reference,
                                const ParsedFilePath& parts) {
    const int index = reference.TextureIndex();
    // Index -1 means no texture and is not logged; any other index outside the model is logged.
    if (index == -1) return nullptr;
    if (index < 0 || size_t(index) >= model.textures.size()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF texture %d does not exist; not bound\n", index);
        return nullptr;
    }
    const tinygltf::Texture& texture = model.textures[size_t(index)];
    if (texture.source < 0 || size_t(texture.source) >= model.images.size()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF texture %d names no image; not bound\n", index);
        return nullptr;
    }
    uint32_t flags = 0;
    if (texture.sampler >= 0 && size_t(texture.sampler) < model.samplers.size()) {
        const tinygltf::Sampler& sampler = model.samplers[size_t(texture.sampler)];
        flags = gl_filters_to_sampler_flags(uint32_t(sampler.minFilter), uint32_t(sampler.magFilter));
    } else if (texture.sampler != -1) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF texture %d names no sampler; its filters are not used\n", index);
    }
    // The image uri is resolved against the model file's directory, and the result must stay
    // inside the case folder.
    const std::string path = parts.directory + model.images[size_t(texture.source)].uri;
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    if (!resources || !path_stays_in_case(path, "glTF texture")) return nullptr;
    TextureSource source;
    // source.path points into `path`, which outlives the load call below.
    source.path = path.c_str();
    // Keyed by the resolved path: two models' "texture.png" in different folders stay two textures.
    return resources->load_texture(source, HashedName(path.c_str()), flags);
}

void read_gltf_extension_params(const tinygltf::Value& entries, float color[3], const char* sampler,
                                NyxaMaterial& target, const tinygltf::Model& model, const ParsedFilePath& parts) {
    // colorFactor is read only as three numbers. Without it, `color` keeps what it held.
    const ParameterMap values = entries_of(entries);
    if (const tinygltf::Parameter* p = find(values, "colorIntensityTexture")) {
        GpuTextureRef texture = load_gltf_texture(model, *p, parts);
        if (is_live(texture)) target.set_texture(std::move(texture), sampler);
    }
    double v[3];
    if (const tinygltf::Parameter* p = find(values, "colorFactor"); p && numbers(*p, 3, v)) {
        for (int i = 0; i < 3; ++i) color[i] = float(v[i]);
    }
}

std::shared_ptr<NyxaMaterial> create_gltf_material(const tinygltf::Model& model, const NyxaMaterial& templ,
                                                   const tinygltf::Material* material, const ParsedFilePath& parts,
                                                   int skin) {
    auto made = std::make_shared<NyxaMaterial>(material ? material->name : std::string());
    *made = templ;
    // These three defines are set before the builder runs. The builder adds others but does not
    // change these.
    made->defines[k_shadow_mapping] = k_disabled;
    made->defines[k_mesh_type] = skin == -1 ? k_mesh_rigid : k_mesh_skin;
    made->defines[k_use_morph] = k_disabled;
    // With no glTF material, the result is the template plus these defines.
    if (!material) return made;
    MaterialBuilder builder(model, *made, parts);
    builder.additional_values(material->additionalValues);
    if (made->get_shading_model() == k_model_custom) return made;
    const ParameterMap extras = extras_values(*material);
    const ParameterMap first = first_extension_values(*material);
    builder.extras(extras);
    const bool pbr = builder.metallic_roughness(material->values);
    // pbr tells whether metallic-roughness keys were met.
    builder.first_extension(first, pbr && material->name.find("anisotropy") != std::string::npos);
    // Cloth overrides whatever model extras or metallic_roughness chose.
    if (const tinygltf::Parameter* p = find(extras, "shadingModel"); p && p->string_value == "Cloth") {
        made->set_shading_model(k_model_cloth);
    }
    builder.extensions(*material);
    // Name cases run last, so their program and texture choices override the earlier steps.
    builder.named(material->name, material->values, first);
    return made;
}

}  // namespace ae
