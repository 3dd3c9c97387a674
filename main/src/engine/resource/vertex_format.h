// The vertex attributes and the interleaved vertex layouts built from them. The attribute index is
// the GL attribute location, shared by meshes, shaders and the render system, so these tables are
// the one place that says what a format holds and where each attribute sits.
#pragma once

#include <cstdint>

namespace ae {

enum VertexAttribute : int {
    ATTRIBUTE_POSITION = 0,
    ATTRIBUTE_TEXCOORD = 1,
    ATTRIBUTE_COLOR = 2,
    ATTRIBUTE_NORMAL = 3,
    ATTRIBUTE_TEXCOORD1 = 4,
    ATTRIBUTE_TEXCOORD2 = 5,
    ATTRIBUTE_TANGENT = 6,
    ATTRIBUTE_BONES = 7,
    ATTRIBUTE_SKIN_WEIGHT = 8,
    ATTRIBUTE_BINORMAL = 9,
    ATTRIBUTE_SKIN_INDEX = 10,
    ATTRIBUTE_BONE_INDEX_FLOAT = 11,
    ATTRIBUTE_TRANS = 12,
    ATTRIBUTE_VELOCITY = 13,
};
constexpr int k_vertex_attribute_count = 14;

enum VertexFormat : int {
    VERTEX_P = 0,
    VERTEX_P_N = 1,
    VERTEX_P_T = 2,
    VERTEX_P_N_T = 3,
    VERTEX_P_C_T = 4,
    VERTEX_P_C = 5,
    VERTEX_P_N_C_T = 6,
    VERTEX_P_N_T_B = 7,
    VERTEX_P_N_TANGENT = 8,
    VERTEX_P_N_TANGENT_BINORMAL_T_BW_BI = 9,
    VERTEX_P_N_T_BW_BI = 10,
    VERTEX_P_N_TANGENT_BINORMAL_T = 11,
    VERTEX_P_N_TANGENT_BINORMAL_T_BW_BIFLOAT = 12,
    VERTEX_P_N_T_BW_BIFLOAT = 13,
    VERTEX_P_C_T_TRANS = 14,
};
constexpr int k_vertex_format_count = 15;
constexpr int k_max_format_attributes = 7;

struct VertexAttributeInfo {
    const char* name;        // the shader attribute bound to the location
    uint16_t components;     // default component count
    uint16_t component_size; // bytes: 4 for float, 1 for unsigned byte
};

struct VertexFormatInfo {
    VertexAttribute attributes[k_max_format_attributes];
    int attribute_count;
    const char* shader_name; // the name shader descriptions select it by; null when they cannot
};

// Null for an index outside the table.
const VertexAttributeInfo* get_vertex_attribute_info(int attribute);
const VertexFormatInfo* get_vertex_format_info(int format);

// Byte offset of `attribute` inside one vertex of `format`; -1 when the format lacks it or either
// is unknown.
int get_vertex_attribute_offset(int format, int attribute);
// Bytes of one vertex of `format`; 0 for an unknown format.
int get_vertex_stride(int format);
// The format a shader description names, or -1.
int find_vertex_format(const char* shader_name);

}  // namespace ae
