/*
 * Holds the constant attribute and format tables and answers lookups from them: range-checked
 * entries, an attribute's byte offset within a vertex, the stride, and the format a shader
 * description names. Offsets and strides are sums of components x component size over a format's
 * attributes in listed order. The order of each row in k_formats is therefore the interleaving
 * order in memory.
 */
#include "engine/resource/vertex_format.h"

#include <cstring>

namespace ae {

namespace {

// "tagent" is the attribute name compiled shaders bind; it stays misspelled for them.
constexpr VertexAttributeInfo k_attributes[k_vertex_attribute_count] = {
    {"position", 3, 4},   {"texcoord", 2, 4},     {"color", 4, 4},      {"normal", 3, 4},
    {"texcoord1", 2, 4},  {"texcoord2", 2, 4},    {"tagent", 3, 4},     {"bones", 4, 4},
    {"skinWeight", 4, 4}, {"inBiNormal", 3, 4},   {"skinIndex", 4, 1},  {"inBoneIndexF", 4, 4},
    {"trans", 4, 4},      {"velocity", 4, 4},
};

constexpr VertexAttribute P = ATTRIBUTE_POSITION, N = ATTRIBUTE_NORMAL, T = ATTRIBUTE_TEXCOORD,
                          C = ATTRIBUTE_COLOR, TAN = ATTRIBUTE_TANGENT, BIN = ATTRIBUTE_BINORMAL,
                          B = ATTRIBUTE_BONES, BW = ATTRIBUTE_SKIN_WEIGHT, BI = ATTRIBUTE_SKIN_INDEX,
                          BIF = ATTRIBUTE_BONE_INDEX_FLOAT;

// Rows follow the VertexFormat numbering, so each row's index is its enum value. A row with a null
// name cannot be found by find_vertex_format.
constexpr VertexFormatInfo k_formats[k_vertex_format_count] = {
    {{P}, 1, "RM_P"},
    {{P, N}, 2, "RM_P_N"},
    {{P, T}, 2, "RM_P_T"},
    {{P, N, T}, 3, "RM_P_N_T"},
    {{P, C, T}, 3, "RM_P_C_T"},
    {{P, C}, 2, "RM_P_C"},
    {{P, N, C, T}, 4, "RM_P_N_C_T"},
    {{P, N, T, B, BW}, 5, "RM_P_N_T_B"},
    {{P, N, TAN}, 3, "RM_P_N_TANGENT"},
    {{P, N, TAN, BIN, T, BW, BI}, 7, "RM_P_N_TANGENT_BINORMAL_T_BW_BI"},
    {{P, N, T, BW, BI}, 5, "RM_P_N_T_BW_BI"},
    {{P, N, TAN, BIN, T}, 5, nullptr},
    {{P, N, TAN, BIN, T, BW, BIF}, 7, "RM_P_N_TANGENT_BINORMAL_T_BW_BIFLOAT"},
    {{P, N, T, BW, BIF}, 5, nullptr},
    {{P, C, T, ATTRIBUTE_TRANS, ATTRIBUTE_VELOCITY}, 5, "RM_P_C_T_TRANS"},
};

// For example, skinIndex is 4 x 1 = 4 bytes and texcoord is 2 x 4 = 8. The attribute is not
// range-checked; only table entries are passed in.
int attribute_bytes(VertexAttribute attribute) {
    const VertexAttributeInfo& info = k_attributes[attribute];
    return info.components * info.component_size;
}

}  // namespace

const VertexAttributeInfo* get_vertex_attribute_info(int attribute) {
    return attribute >= 0 && attribute < k_vertex_attribute_count ? &k_attributes[attribute] : nullptr;
}

const VertexFormatInfo* get_vertex_format_info(int format) {
    return format >= 0 && format < k_vertex_format_count ? &k_formats[format] : nullptr;
}

// For VERTEX_P_N_T and texcoord, position (12) plus normal (12) gives offset 24.
int get_vertex_attribute_offset(int format, int attribute) {
    const VertexFormatInfo* info = get_vertex_format_info(format);
    if (!info) return -1;
    int offset = 0;
    for (int i = 0; i < info->attribute_count; ++i) {
        if (info->attributes[i] == attribute) return offset;
        offset += attribute_bytes(info->attributes[i]);
    }
    return -1;
}

// For VERTEX_P_N_T: 12 + 12 + 8 = 32; for VERTEX_P: 12.
int get_vertex_stride(int format) {
    const VertexFormatInfo* info = get_vertex_format_info(format);
    if (!info) return 0;
    int stride = 0;
    for (int i = 0; i < info->attribute_count; ++i) stride += attribute_bytes(info->attributes[i]);
    return stride;
}

// A linear scan that returns the first exact match and skips rows without a name.
int find_vertex_format(const char* shader_name) {
    if (!shader_name) return -1;
    for (int format = 0; format < k_vertex_format_count; ++format) {
        const char* name = k_formats[format].shader_name;
        if (name && std::strcmp(name, shader_name) == 0) return format;
    }
    return -1;
}

}  // namespace ae
