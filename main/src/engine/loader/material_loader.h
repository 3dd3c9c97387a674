// Turns a node's "material" object into a renderer material: a built-in shader preset or a custom
// program of the case's own database, textures bound by sampler, the texture transform, the blend
// mode, environment lighting and effects. Also makes a node type's default material and reads the
// numeric overrides of "materialExtend". Holds no state.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/base/utils/cjson_fwd.h"
#include "engine/loader/material_extend.h"
#include "engine/rendering/resource-manager/gpu_texture.h"

namespace ae {

class NyxaMaterial;

// Shader role ("planeShader", "podShader", ...) to shader name or path, filled by the scene loader
// from the case's common configuration; entries are added or replaced, never removed.
extern std::map<std::string, std::string> g_common_shader_map;

// A 2D texture by its path in the case folder, shared under the path's hashed name; null (logged)
// when it does not load or leaves the case.
GpuTextureRef load_case_texture(const std::string& path, uint32_t flags);

class MaterialLoader {
public:
    // Reads the entry's "material" object; always gives a material.
    std::shared_ptr<NyxaMaterial> load(const cJSON* entry, const std::string& node_name, int node_type);
    std::shared_ptr<NyxaMaterial> create_default_material(int node_type);
    // `role` null: the node type's role.
    void apply_default_shader(const char* role, int node_type, NyxaMaterial& material);
    void apply_builtin_shader(const std::string& path, NyxaMaterial& material);
    void load_custom(const cJSON* custom, NyxaMaterial& material);
    // Null for "video" (made separately) and for a file that cannot be loaded.
    GpuTextureRef make_texture(const std::string& path, const char* type_word);
    void load_texture_list(const cJSON* list, NyxaMaterial& material);
    void load_effects(const cJSON* effects, NyxaMaterial& material);
    MaterialExtend parse_material_extend(const cJSON* member);
    static int material_type_from_string(const char* word);
    // 0 2D, 1 video, 3 cube map, 5 data.
    static int texture_slot_type(const char* word);
};

}  // namespace ae
