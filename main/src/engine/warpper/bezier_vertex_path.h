// The sampled form of a Bezier path: vertices where the path bends (and its two ends), each with
// a unit tangent, a unit normal and its distance along the path. A ribbon is laid across these.
//
// The sampling accuracy comes from scripts, and the samples of a path are what it costs: a
// negative accuracy (which would never finish) is taken as 0, and a path is sampled at most
// k_max_samples times, its accuracy lowered to fit. Degenerate geometry (equal points, a tangent
// along the up vector, zero reflection vectors) borrows the neighbouring vertex's direction
// instead of producing not-a-number.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/math/ar_vec3.h"
#include "engine/rendering/geometry/aabb.h"

namespace ae {

class BezierPath;

class BezierVertexPath {
public:
    static constexpr uint32_t k_max_samples = 1u << 16;

    // accuracy: samples per unit of estimated segment length, 0 or more (0 samples nothing but the
    // first point); max_angle_error: the bend in degrees above which a sample becomes a vertex;
    // min_vertex_spacing: the distance a sample must have travelled since the last vertex. An
    // empty path gives no vertex.
    BezierVertexPath(const BezierPath& path, float accuracy, float max_angle_error, float min_vertex_spacing);

    // Fills the bounds, the up vector and the normals: across the up vector for a planar path,
    // rotation-minimising frames (double reflection) for a three-dimensional one.
    void compute_normals();

    size_t size() const { return _vertices.size(); }
    const std::vector<ARVec3>& get_vertices() const { return _vertices; }
    const std::vector<ARVec3>& get_tangents() const { return _tangents; }
    const std::vector<ARVec3>& get_normals() const { return _normals; }
    const std::vector<float>& get_distances() const { return _distances; }
    const ARVec3& get_up() const { return _up; }
    const AABB& get_bounds() const { return _bounds; }
    int get_space() const { return _space; }

private:
    void append(const ARVec3& position, const ARVec3& derivative, float distance);

    std::vector<ARVec3> _vertices;
    std::vector<ARVec3> _tangents;
    std::vector<ARVec3> _normals;
    std::vector<float> _distances;
    ARVec3 _up;
    AABB _bounds;
    int _space = 0;
    // The direction of a vertex whose derivative vanishes, before any vertex had one.
    ARVec3 _fallback_tangent{0.0f, 0.0f, 1.0f};
};

}  // namespace ae
