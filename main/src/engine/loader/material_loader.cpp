/*
 * Builds a node's NyxaMaterial from its "material" JSON. load picks the settings object of the
 * resource manager's material variant, else "common", unless a "custom" object takes over. Shader
 * names are matched against presets that rename the material, set its shading model and switch
 * defines. Texture lists load files through the resource system and bind them to samplers chosen
 * by role. An "envMapOrigin" entry turns the material to PBR environment lighting with maps named
 * after that texture, and a cancelled load stops a texture list between entries.
 */
#include "engine/loader/material_loader.h"

#include <cJSON.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <iterator>

#include "engine/base/utils/string_utils.h"
#include "engine/loader/case_paths.h"
#include "engine/loader/json_values.h"
#include "engine/loader/loader_host.h"
#include "engine/loader/node_type.h"
#include "engine/log/log.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/rendering/resource-manager/texture_create_info.h"
#include "engine/rendering/resource-manager/texture_files.h"

namespace ae {

// Maps a shader role such as "planeShader" to a shader path. apply_default_shader reads it with
// operator[], which adds an empty path for an unknown role; an empty path counts as unmapped.
std::map<std::string, std::string> g_common_shader_map;

namespace {

// Sampler flags of plain textures (clamped) and data textures (border, point sampled).
constexpr uint32_t k_clamp_flags = 10;
constexpr uint32_t k_data_flags = 335;
constexpr int k_radiance_mips = 7;
constexpr int k_video_texture_type = 1;

const HashedName k_enabled("NYXA_ENABLED");
const HashedName k_disabled("NYXA_DISABLED");
const HashedName k_mesh_lighting("NYXA_MESH_LIGHTING");
const HashedName k_lighting_none("NYXA_LIGHTING_NONE");
const HashedName k_lighting_pbr("NYXA_LIGHTING_PBR");
const HashedName k_grow("NYXA_GROW");
const HashedName k_bgra("NYXA_BGRA");
const HashedName k_alpha_video("NYXA_ALPHA_VIDEO");
const HashedName k_android("NYXA_ANDRIOD");
const HashedName k_segment_filter("NYXA_SEGMENT_FILTER");

// Which shared textures apply_preset binds: none, or the camera background and the segment mask.
enum PresetTextures { NO_TEXTURES, SEGMENTATION };

struct ShaderPreset {
    const char* file;
    const char* material;
    int shading_model;  // -1 unchanged
    int alpha_video;    // -1 untouched, 0 disabled, 1 enabled
    int android;
    PresetTextures textures;
};

// Matched against the whole file name; no two rows share a file, so their order does not matter.
constexpr ShaderPreset k_presets[] = {
    {"plane-gles", "plane", -1, -1, -1, NO_TEXTURES},
    {"frame-gles", "plane", -1, -1, -1, NO_TEXTURES},
    {"forward-directional-gles", "plane", -1, -1, -1, NO_TEXTURES},
    {"video-gles", "video", -1, 0, 0, NO_TEXTURES},
    {"video-gles-android", "video", -1, 0, 1, NO_TEXTURES},
    {"alpha-video-gles", "video", -1, 1, 0, NO_TEXTURES},
    {"alpha-video-gles-android", "video", -1, 1, 1, NO_TEXTURES},
    {"skybox-gles", "skybox", -1, -1, -1, NO_TEXTURES},
    {"seg-portrait", "seg_portrait", 6, -1, 1, SEGMENTATION},
    {"seg-video-gles", "seg_video", 6, -1, 1, SEGMENTATION},
    {"seg-video-gles-android", "seg_video", 6, -1, 1, SEGMENTATION},
    {"seg-skybox-gles", "seg_skybox", 6, -1, 1, SEGMENTATION},
};
// Tried after the exact names.
constexpr ShaderPreset k_webview_preset = {"webview-gles", "webview", -1, -1, 1, NO_TEXTURES};
// Matched by substring, and only after webview: a file "my-plane-seg-v2" selects it unless it also
// contains "webview-gles".
constexpr ShaderPreset k_plane_seg_preset = {"plane-seg", "seg_plane", 6, -1, -1, SEGMENTATION};

struct RoleSampler {
    const char* role;
    const char* sampler;
};

// Roles absent here, or no role at all, bind to s_texColor in load_texture_list.
constexpr RoleSampler k_role_samplers[] = {
    {"tCube", "s_cubeskybox"},         {"normalMap", "s_texNormal"},     {"flowMap", "s_flowMap"},
    {"filter", "s_filterMap"},         {"noiseMap", "s_texNoise"},       {"growMap", "s_texGrow"},
    {"s_vertexPos", "s_vertexPos"},    {"s_vertexNormal", "s_vertexNormal"}, {"s_vertexColor", "s_vertexColor"},
};

// The g_common_shader_map key used when a node gives no defaultShaderName. Any other node type,
// glTF included, gives the empty role.
const char* shader_role(int node_type) {
    switch (node_type) {
        case NODE_PARTICLE:
            return "particleShader";
        case NODE_PLANE:
        case NODE_CUBE:
        case NODE_BUTTON:
            return "planeShader";
        case NODE_VIDEO:
        case NODE_FRAME_PICTURE:
        case NODE_SPHERE:
            return "videoShader";
        case NODE_POD:
            return "podShader";
        case NODE_SKYBOX:
            return "skyboxShader";
        case NODE_WEBVIEW:
            return "webviewShader";
        default:
            return "";
    }
}

// -1 leaves the define as it was; 0 disables it and any other value enables it.
void set_switch(NyxaMaterial& material, const HashedName& define, int value) {
    if (value >= 0) material.defines[define] = value ? k_enabled : k_disabled;
}

// Binds only a live texture that the resource system already holds under that key; otherwise the
// sampler is left as it was.
void bind_found(NyxaMaterial& material, const char* key, const char* sampler) {
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    GpuTextureRef texture = resources ? resources->find_texture(key) : nullptr;
    if (is_live(texture)) material.set_texture(texture, sampler);
}

// The name is always replaced; the shading model only when the preset gives one.
void apply_preset(const ShaderPreset& preset, NyxaMaterial& material) {
    material.set_name(preset.material);
    if (preset.shading_model >= 0) material.set_shading_model(preset.shading_model);
    set_switch(material, k_alpha_video, preset.alpha_video);
    set_switch(material, k_android, preset.android);
    if (preset.textures == SEGMENTATION) {
        bind_found(material, "cameraBackground", "s_cameraBackground");
        bind_found(material, "segmentMask", "s_segmentMask");
    }
}

// Textures go under the hashed name of their path, so materials naming one file share it. A
// texture that does not load is bound as null, which draws the stand-in.
GpuTextureRef load_texture_file(const std::string& path, uint32_t flags, int cube_mips) {
    // A path that leaves the case folder returns null before the resource system is asked, and
    // without the warning below.
    if (!path_stays_in_case(path, "texture")) return nullptr;
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    GpuTextureRef texture;
    if (resources) {
        TextureSource source;
        source.path = path.c_str();
        // A negative cube_mips selects a 2D load, otherwise a cube with that many mips; both key
        // the texture by the hashed path.
        texture = cube_mips < 0 ? resources->load_texture(source, HashedName(path.c_str()), flags)
                                : resources->load_cube_texture(source, HashedName(path.c_str()), flags, cube_mips);
    }
    if (!texture) AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "texture %s%s not loaded\n", path.c_str(), cube_mips < 0 ? "" : " (cube)");
    return texture;
}

GpuTextureRef load_plain(const std::string& path, uint32_t flags) { return load_texture_file(path, flags, -1); }

GpuTextureRef load_cube(const std::string& path, int mips) { return load_texture_file(path, 0, mips); }

// The 1 x 1 stand-in a video or sphere node samples until the platform's frames arrive.
GpuTextureRef video_placeholder(const std::string& name) {
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    if (!resources) return nullptr;
    TextureCreateInfo info;
    info.kind = TextureCreateInfo::Texture2D;
    info.format = gfx::TextureFormat::RGBA8;
    info.width = info.height = info.depth = 1;
    info.layers = 1;
    info.flags = gl_filters_to_sampler_flags(GL_LINEAR, GL_LINEAR);
    static const uint8_t k_zero[4] = {0, 0, 0, 0};
    info.memory = gfx::copy(k_zero, sizeof(k_zero));
    // Registered under the node's texture name, e.g. node "clip" gives "clip_video_texture".
    return resources->create_texture(HashedName(name.c_str()), info);
}

// Example: "textures/studio.ktx" keeps only the base "studio" and loads
// res/texture/env/studio_irradiance.ktx and studio_roughness.ktx as 2D textures. "sky.png" loads
// sky_irradiance.png as a cube with 0 mips and sky_roughness.png with 7. A name without a dot
// gives an empty extension, e.g. "sky_irradiance.".
void environment_lighting(const std::string& texture_name, const cJSON* entry, NyxaMaterial& material) {
    material.defines[k_mesh_lighting] = k_lighting_pbr;
    material.set_shading_model(3);
    // Sets the flag on the render targets shared by all materials; nothing here clears it.
    get_shared_render_targets()->environment_lighting = true;
    const size_t slash = texture_name.rfind('/');
    const std::string file = slash == std::string::npos ? texture_name : texture_name.substr(slash + 1);
    const size_t dot = file.rfind('.');
    const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
    const std::string irradiance = "res/texture/env/" + base + "_irradiance." + extension;
    const std::string radiance = "res/texture/env/" + base + "_roughness." + extension;
    if (extension == "ktx") {
        material.set_texture(load_plain(irradiance, k_clamp_flags), "s_cubeIrradiance");
        material.set_texture(load_plain(radiance, k_clamp_flags), "s_cubeRadiance");
    } else {
        material.set_texture(load_cube(irradiance, 0), "s_cubeIrradiance");
        material.set_texture(load_cube(radiance, k_radiance_mips), "s_cubeRadiance");
    }
    material.set_texture(load_plain("res/texture/env/brdf_intergation.png", k_clamp_flags), "s_dfgLut");
    // An entry without "intensity" stores 0.
    material.state_floats[2] = json::read_float(entry, "intensity", 0);
}

}  // namespace

// A plain 2D load with the caller's sampler flags, after the same case-folder check.
GpuTextureRef load_case_texture(const std::string& path, uint32_t flags) { return load_plain(path, flags); }

// Case-insensitive: "CubeMap" gives 3, while "2D" or any unknown word gives 0.
int MaterialLoader::texture_slot_type(const char* word) {
    if (equals_ignore_case(word, "video")) return 1;
    if (equals_ignore_case(word, "cubeMap")) return 3;
    if (equals_ignore_case(word, "data")) return 5;
    return 0;
}

// Video slots return null without loading anything; the callers bind that null all the same.
GpuTextureRef MaterialLoader::make_texture(const std::string& path, const char* type_word) {
    switch (texture_slot_type(type_word)) {
        case 1:
            return nullptr;
        case 3:
            return load_cube(path, 0);
        case 5:
            return load_plain(path, k_data_flags);
        default:
            return load_plain(path, k_clamp_flags);
    }
}

// Starts from a material named "json" with no lighting and grow off. A "custom" object returns
// right after load_custom and ignores the variant settings; without settings the starting material
// is returned. A variant object replaces "common" whole: with variant "low" and both objects
// present, only "low" is read.
std::shared_ptr<NyxaMaterial> MaterialLoader::load(const cJSON* entry, const std::string& node_name, int node_type) {
    const cJSON* object = json::member(entry, "material");
    const std::string variant = ResourceManager::get_instance()->get_material_variant();
    const cJSON* settings = variant.empty() ? nullptr : json::object_member(object, variant.c_str());
    if (!settings) settings = json::object_member(object, "common");

    auto material = std::make_shared<NyxaMaterial>();
    material->set_name("json");
    material->defines[k_mesh_lighting] = k_lighting_none;
    material->defines[k_grow] = k_disabled;
    if (const cJSON* custom = json::object_member(object, "custom")) {
        load_custom(custom, *material);
        return material;
    }
    if (!settings) return material;

    // A "shader" key of any kind wins. defaultShaderName is then ignored, and a shader without a
    // name string applies nothing.
    if (const cJSON* shader = json::member(settings, "shader")) {
        const char* path = json::string_member(shader, "shaderName");
        if (!path) path = json::string_member(shader, "shaderPath");
        if (path) apply_builtin_shader(path, *material);
    } else {
        apply_default_shader(json::string_member(settings, "defaultShaderName"), node_type, *material);
    }
    if (node_type == NODE_VIDEO || node_type == NODE_SPHERE) {
        const std::string texture_name = node_name + "_video_texture";
        // The manager keeps the texture for the platform's video frames.
        ResourceManager::get_instance()->get_resource<Texture>(texture_name, k_video_texture_type);
        // BGRA is enabled only when the settings name an unwrapped texture.
        material->defines[k_bgra] = json::string_member(settings, "uvUnwrapedTextureName") ? k_enabled : k_disabled;
        material->set_texture(video_placeholder(texture_name), "s_texColor");
    }
    if (const char* folder = json::string_member(settings, "texturePath")) material->texture_dir = folder;
    float transform[4] = {0, 1, 1, -1};
    if (const char* text = json::string_member(settings, "offsetRepeat")) string_to_float_array(text, transform, 4);
    material->set_uniform_vec4("u_tex_flip", transform);
    if (const char* blend = json::string_member(settings, "alphaMode")) material->set_blend_type_by_name(blend);
    if (const cJSON* effects = json::array_member(settings, "effects")) load_effects(effects, *material);
    std::copy(std::begin(transform), std::end(transform), material->tex_flip.begin());
    // Read last, so an envMapOrigin entry's shading model 3 and PBR lighting override what the
    // shader preset set.
    if (const cJSON* list = json::array_member(settings, "textureList")) load_texture_list(list, *material);
    return material;
}

// Unlike load, this reads no JSON and sets no lighting or grow define unless the mesh fallback
// applies.
std::shared_ptr<NyxaMaterial> MaterialLoader::create_default_material(int node_type) {
    auto material = std::make_shared<NyxaMaterial>();
    material->set_name("default");
    apply_default_shader(nullptr, node_type, *material);
    material->tex_flip = {0, 1, 1, -1};
    return material;
}

// Example: a glTF node without defaultShaderName has the empty role. Unless the map holds a path
// for it, the material becomes "mesh" with lighting off.
void MaterialLoader::apply_default_shader(const char* role, int node_type, NyxaMaterial& material) {
    const std::string name = role ? role : shader_role(node_type);
    const std::string path = g_common_shader_map[name];
    if (!path.empty()) return apply_builtin_shader(path, material);
    if (node_type == NODE_POD || (node_type == NODE_GLTF && name != "flow_water_shader")) {
        material.set_name("mesh");
        material.defines[k_mesh_lighting] = k_lighting_none;
    }
}

// Only the text after the last '/' is compared. "shaders/video-gles-android" selects the video
// preset with alpha video off and android on. "x/alpha-video-gles.glsl" matches no exact row and
// neither substring, so the material is left unchanged.
void MaterialLoader::apply_builtin_shader(const std::string& path, NyxaMaterial& material) {
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const ShaderPreset& preset : k_presets) {
        if (file == preset.file) return apply_preset(preset, material);
    }
    if (file.find(k_webview_preset.file) != std::string::npos) return apply_preset(k_webview_preset, material);
    if (file.find(k_plane_seg_preset.file) != std::string::npos) apply_preset(k_plane_seg_preset, material);
}

// Without a ShaderName the material stays as load built it. A cancel stops between entries and
// keeps the textures already bound. An entry without textureShaderName still loads its texture but
// binds nothing.
void MaterialLoader::load_custom(const cJSON* custom, NyxaMaterial& material) {
    const char* shader = json::string_member(custom, "ShaderName");
    if (!shader) return;
    material.shader_db_slot = 1;
    material.set_name(shader);
    material.set_shading_model(8);
    const cJSON* entry = nullptr;
    // cJSON_ArrayForEach runs zero times on null, so a missing or non-array textureList is
    // skipped.
    cJSON_ArrayForEach(entry, json::array_member(custom, "textureList")) {
        if (current_load_cancelled()) return;
        const char* file = json::string_member(entry, "textureFile");
        if (!file) continue;
        GpuTextureRef texture = make_texture(file, json::string_member(entry, "textureType"));
        if (const char* sampler = json::string_member(entry, "textureShaderName")) {
            material.set_texture(texture, sampler);
        }
    }
}

void MaterialLoader::load_texture_list(const cJSON* list, NyxaMaterial& material) {
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, list) {
        if (current_load_cancelled()) return;
        const char* name = json::string_member(entry, "textureName");
        if (!name) continue;
        GpuTextureRef texture = make_texture(name, json::string_member(entry, "textureType"));
        const char* role = json::string_member(entry, "textureShaderName");
        // The texture loaded for this entry is not bound; the entry instead switches the material
        // to environment lighting.
        if (role && std::strcmp(role, "envMapOrigin") == 0) {
            environment_lighting(name, entry, material);
            continue;
        }
        const char* sampler = "s_texColor";
        // There is no break: each role appears once in the table, so at most one row matches.
        for (const RoleSampler& row : k_role_samplers) {
            if (role && std::strcmp(role, row.role) == 0) sampler = row.sampler;
        }
        material.set_texture(texture, sampler);
        if (role && std::strcmp(role, "filter") == 0) material.defines[k_segment_filter] = k_enabled;
    }
}

}  // namespace ae
