/*
 * Turns a shader description into a resource-managed shader, then presets its uniforms. `load`
 * needs a "vertexType" string, takes the name from "shaderName" or else from "shaderPath", and
 * fetches the shader keyed by that name and the vertex type's code. It then hands each
 * "uniformList" entry to `apply_uniform`, which acts on the entry's "uniformType": "address"
 * registers a built-in descriptor, and "float", "int", "vec3" and "vec4" set values. Names map to
 * codes through small constant tables, compared without case, and unknown names fall back to a
 * default.
 */
#include "engine/loader/shader_loader.h"

#include <cJSON.h>

#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"
#include "engine/base/utils/string_utils.h"
#include "engine/loader/json_values.h"
#include "engine/log/log.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {
namespace {

// One name-to-code pair. The codes have gaps (built-ins jump from 9 to 15, and vertex types skip
// 11 and 13), so the code is stored rather than taken from the table position.
struct NamedCode {
    const char* name;
    int code;
};

// The renderer's built-in uniform kinds that a description may name.
constexpr NamedCode k_builtin_uniforms[] = {
    {"AR_MVP", 0},          {"AR_VIEWINVERSETRANS", 1}, {"AR_MODEL", 2},      {"AR_VIEW", 3},
    {"AR_PROJECT", 4},      {"AR_TIME", 5},             {"AR_CAMERAFAR", 6},  {"AR_COLOR", 7},
    {"AR_MATVINV", 8},      {"AR_BONEMATRIX", 9},       {"AR_MATRIX_PALETTE", 15},
    {"AR_INVERT_MATRIX", 16}, {"AR_MODELVIEW", 18},
};
// Equals the code of "AR_MODEL" in the table above.
constexpr int k_default_builtin = 2;

constexpr NamedCode k_vertex_types[] = {
    {"RM_P", 0},
    {"RM_P_N", 1},
    {"RM_P_T", 2},
    {"RM_P_N_T", 3},
    {"RM_P_C_T", 4},
    {"RM_P_C", 5},
    {"RM_P_N_C_T", 6},
    {"RM_P_N_T_B", 7},
    {"RM_P_N_TANGENT", 8},
    {"RM_P_N_TANGENT_BINORMAL_T_BW_BI", 9},
    {"RM_P_N_T_BW_BI", 10},
    {"RM_P_N_TANGENT_BINORMAL_T_BW_BIFLOAT", 12},
    {"RM_P_C_T_TRANS", 14},
};
// Equals the code of "RM_P".
constexpr int k_default_vertex_type = 0;

// Linear scan in table order, so the first matching entry wins; gives null when nothing matches.
template <size_t N>
const NamedCode* find_code(const NamedCode (&table)[N], const char* name) {
    for (const NamedCode& entry : table) {
        if (equals_ignore_case(entry.name, name)) return &entry;
    }
    return nullptr;
}

// A missing "uniformType" gives null here and matches no word, so such an entry falls through
// every branch of apply_uniform.
bool is_type(const char* type, const char* word) { return type && equals_ignore_case(type, word); }

// Drops an entry that lacks a name or a value, and drops an unrecognised type without logging.
// Example: {"uniformName":"u_alpha","uniformType":"float","uniformValue":"0.5"} calls
// set_float("u_alpha", 0.5).
void apply_uniform(Shader& shader, const cJSON* entry) {
    const char* name = json::string_member(entry, "uniformName");
    const char* value = json::string_member(entry, "uniformValue");
    const char* type = json::string_member(entry, "uniformType");
    if (!name || !value) return;
    if (is_type(type, "address")) {
        // For "address" the value is a built-in name, not a number; an unknown name logs and
        // registers code 2.
        shader.add_uniform_descriptor({name, ShaderLoader::get_builtin_uniform_code(value), nullptr});
    } else if (is_type(type, "float")) {
        // A text that holds no number reads as 0, the parser's answer for an empty field.
        shader.set_float(name, string_to_float(value));
    } else if (is_type(type, "int")) {
        // Set as read: a detour through a float would change integers beyond 2^24.
        const int number = string_to_int(value);
        shader.set_int(name, &number);
    } else if (is_type(type, "vec3")) {
        const ARVec3 v = string_to_vec3(value);
        // The components are packed in x, y, z order into the plain array the setter takes.
        const float values[3] = {v.x, v.y, v.z};
        shader.set_vec3(name, values);
    } else if (is_type(type, "vec4")) {
        const ARVec4 v = string_to_vec4(value);
        const float values[4] = {v.x, v.y, v.z, v.w};
        shader.set_vec4(name, values);
    }
}

}  // namespace

// Example: "ar_mvp" matches "AR_MVP" and gives 0; "AR_FOO" logs and gives 2.
int ShaderLoader::get_builtin_uniform_code(const char* name) {
    if (!name) return k_default_builtin;
    if (const NamedCode* entry = find_code(k_builtin_uniforms, name)) return entry->code;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "invalid uniform type %s\n", name);
    return k_default_builtin;
}

int ShaderLoader::get_vertex_type_code(const char* name) {
    if (!name) return k_default_vertex_type;
    if (const NamedCode* entry = find_code(k_vertex_types, name)) return entry->code;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "invalid vertex type %s\n", name);
    return k_default_vertex_type;
}

std::shared_ptr<Shader> ShaderLoader::load(const cJSON* description) const {
    ResourceManager* resources = ResourceManager::get_instance();
    if (!description) return nullptr;
    const char* vertex_type = json::string_member(description, "vertexType");
    if (!vertex_type) return nullptr;
    const char* name = json::string_member(description, "shaderName");
    // With neither name present the shader stays null, and it is returned below as is.
    if (!name) name = json::string_member(description, "shaderPath");
    // The vertex type fixes the attribute locations the program is linked with.
    std::shared_ptr<Shader> shader =
        name ? resources->get_resource<Shader>(name, get_vertex_type_code(vertex_type)) : nullptr;
    const cJSON* list = json::member(description, "uniformList");
    // Returns the shader unchanged when there is nothing to apply or no usable program; this can
    // also return null.
    if (!list || !shader || !shader->is_available()) return shader;
    // A "uniformList" that is not an array, or is empty, logs and returns the shader without
    // touching it.
    if (!cJSON_IsArray(list) || cJSON_GetArraySize(list) < 1) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "'uniformList' in json is empty\n");
        return shader;
    }
    const cJSON* entry = nullptr;
    // Entries are applied in array order.
    cJSON_ArrayForEach(entry, list) apply_uniform(*shader, entry);
    return shader;
}

}  // namespace ae
