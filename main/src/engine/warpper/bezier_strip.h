// The CPU half of a script-built ribbon: a flat strip of triangles laid across the sampled Bezier
// path, two vertices per cross-section, ready for the renderer's 16-bit indexed meshes. The
// upload and the hand-over to an entity are the script utilities' (ar_utils.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ae {

class BezierPath;

// The settings a script gives a strip.
struct BezierMeshOptions {
    // Lay the strip across the path's up vector instead of its normals (three-dimensional paths).
    bool flatten = true;
    // Half width; its absolute value places the edges, its sign reaches v when tiled by width.
    float width = 1.0f;
    // Samples per unit of estimated segment length, 0 or more.
    float accuracy = 10.0f;
    // Bend in degrees above which a sample becomes a vertex.
    float max_angle_error = 0.3f;
    // Distance travelled since the last vertex that a sample needs to become one.
    float min_vertex_spacing = 0.0f;
    // v in units of width times tiling instead of the path's whole length.
    bool tile_by_width = true;
    float texture_tiling = 1.0f;
    // 0 three-dimensional, anything else planar.
    int space = 0;
};

// One strip vertex as the renderer's position-normal-texture layout reads it.
struct StripVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(StripVertex) == 32, "the renderer reads 32-byte strip vertices");

struct BezierStrip {
    std::vector<StripVertex> vertices;
    std::vector<uint16_t> indices;
};

// 16-bit indices reach 65536 vertices, two per cross-section.
constexpr size_t k_max_strip_sections = 32768;

// Lays the strip: 2n vertices and 6(n - 1) indices for the n cross-sections of the sampled path.
// Refused with one log line (false, `strip` unchanged) for a path of fewer than two points, a
// number of the path or the settings that is not finite, more than k_max_strip_sections
// cross-sections, or a strip whose numbers overflow.
bool lay_bezier_strip(const BezierPath& path, const BezierMeshOptions& options, BezierStrip& strip);

}  // namespace ae
