/*
 * Turns a Bezier path into a triangle ribbon. The inputs are checked, the path is sampled into
 * cross-sections with normals, and each cross-section yields a left and a right vertex |width|
 * either side of its centre. Consecutive cross-sections are joined by two triangles, and the
 * finished arrays are checked again before they replace the output. Every refusal returns before
 * `strip` is written.
 */
#include "engine/warpper/bezier_strip.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/warpper/bezier_path.h"
#include "engine/warpper/bezier_vertex_path.h"

namespace ae {

namespace {

bool finite(const ARVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool input_is_sound(const BezierPath& path, const BezierMeshOptions& options) {
    if (path.segment_count() == 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "bezier strip: a path needs two points or more\n");
        return false;
    }
    for (const ARVec3& point : path.get_points()) {
        if (finite(point)) continue;
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "bezier strip: the point (%s) is not finite\n", point.to_string().c_str());
        return false;
    }
    const float settings[] = {options.width, options.accuracy, options.max_angle_error, options.min_vertex_spacing,
                              options.texture_tiling};
    for (float value : settings) {
        if (std::isfinite(value)) continue;
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "bezier strip: the setting %g is not finite\n", double(value));
        return false;
    }
    return true;
}

// The length v is measured in. With no such length (a zero width or tiling, or an untiled path
// shorter than 1 unit) v would be infinite or not a number: an untiled path then takes its own
// length, a path of no length or a strip of no width keeps v at 0.
float v_divisor(const BezierMeshOptions& options, float total) {
    // Example: untiled, a path 12.9 long gets divisor 12, so its last vertex has v = 1.075. Tiled,
    // a width of 2 and a tiling of 1.5 give 3, so a vertex 6 along the path has v = 2.
    const float divisor = options.tile_by_width ? options.width * options.texture_tiling : std::trunc(total);
    if (divisor != 0.0f) return divisor;
    return options.tile_by_width ? 0.0f : total;
}

bool strip_is_finite(const std::vector<StripVertex>& vertices) {
    for (const StripVertex& v : vertices) {
        for (float value : {v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2],
                            v.uv[0], v.uv[1]}) {
            if (!std::isfinite(value)) return false;
        }
    }
    return true;
}

}  // namespace

bool lay_bezier_strip(const BezierPath& path, const BezierMeshOptions& options, BezierStrip& strip) {
    if (!input_is_sound(path, options)) return false;
    BezierVertexPath vertex_path(path, options.accuracy, options.max_angle_error, options.min_vertex_spacing);
    // A path with a segment always yields its first point, so n is at least 1. This keeps
    // distances().back() readable and stops 6 * (n - 1) from wrapping. An accuracy of 0 leaves n =
    // 1: two vertices and no indices.
    const size_t n = vertex_path.size();
    if (n > k_max_strip_sections) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT,
               "bezier strip: %zu cross-sections, more than the %zu that 16-bit indices reach; refused\n", n,
               k_max_strip_sections);
        return false;
    }
    vertex_path.compute_normals();

    std::vector<StripVertex> vertices(2 * n);
    std::vector<uint16_t> indices(6 * (n - 1));
    const bool use_up = options.flatten && path.get_space() == 0;
    const float divisor = v_divisor(options, vertex_path.get_distances().back());
    const float half_width = std::fabs(options.width);
    const ARVec3& up = vertex_path.get_up();
    for (size_t i = 0; i < n; ++i) {
        const ARVec3& p = vertex_path.get_vertices()[i];
        const ARVec3& t = vertex_path.get_tangents()[i];
        const ARVec3& m = vertex_path.get_normals()[i];
        // With the up vector, side = up × tangent and the face points along up, so the ribbon lies
        // flat whatever the normals do. Otherwise the face is tangent × normal.
        const ARVec3 side = use_up ? up.cross(t) : m;
        const ARVec3 face = use_up ? up : t.cross(m);
        const ARVec3 left = p - side * half_width;
        const ARVec3 right = p + side * half_width;
        // u is 0 on the left edge and 1 on the right.
        const float v = divisor == 0.0f ? 0.0f : vertex_path.get_distances()[i] / divisor;
        vertices[2 * i] = {{left.x, left.y, left.z}, {face.x, face.y, face.z}, {0.0f, v}};
        vertices[2 * i + 1] = {{right.x, right.y, right.z}, {face.x, face.y, face.z}, {1.0f, v}};
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // Cross-section i owns vertices 2i (left) and 2i + 1 (right); for i = 1 the two triangles
        // are 2, 4, 3 and 3, 4, 5. The cap of 32768 sections keeps the highest index, 65535,
        // inside uint16_t.
        const uint16_t a = uint16_t(2 * i);
        const uint16_t quad[6] = {a, uint16_t(a + 2), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 2),
                                  uint16_t(a + 3)};
        std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(6 * i));
    }
    // This check runs after building because finite points and widths can still sum past the float
    // range.
    if (!strip_is_finite(vertices)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "bezier strip: its coordinates overflow; refused\n");
        return false;
    }
    strip.vertices = std::move(vertices);
    strip.indices = std::move(indices);
    return true;
}

}  // namespace ae
