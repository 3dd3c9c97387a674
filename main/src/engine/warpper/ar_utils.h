// Script utilities: ribbons laid along a smooth path through script-given points and handed to
// an entity of the current scene to draw, and the renderer's sampler flags from GL filter names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math/ar_vec3.h"

namespace ae {

class BezierPath;
class MapData;
struct BezierMeshOptions;
struct NyxaMesh;

class ARUtils {
public:
    // Lays a strip along the points (bezier_strip.h has the settings' meanings and ranges) and
    // gives it to the first mesh render component of the current scene's entity of that name,
    // whose box becomes the strip's. Input the strip refuses, an unknown entity or one without a
    // mesh render component: one log line and nothing changes. Without a current scene nothing
    // changes either.
    static void build_mesh_from_bezier(const std::string& name, const std::vector<ARVec3>& points, float width,
                                       bool closed = false, bool flatten = true, float accuracy = 10.0f,
                                       float max_angle_error = 0.3f, float min_vertex_spacing = 0.0f,
                                       unsigned space = 0, bool tile_by_width = true, float texture_tiling = 1.0f);
    // The points are the map's vectors and the vectors of its vector lists, in the map's order.
    static void build_mesh_from_bezier(const std::string& name, MapData* points, float width, bool closed = false,
                                       bool flatten = true, float accuracy = 10.0f, float max_angle_error = 0.3f,
                                       float min_vertex_spacing = 0.0f, unsigned space = 0,
                                       bool tile_by_width = true, float texture_tiling = 1.0f);

    // The uploaded strip; null when the strip is refused (logged).
    static std::shared_ptr<NyxaMesh> create_bezier_mesh(const std::vector<ARVec3>& points, bool closed, bool flatten,
                                                        unsigned space, bool tile_by_width, float width,
                                                        float accuracy, float max_angle_error,
                                                        float min_vertex_spacing, float texture_tiling);
    static std::shared_ptr<NyxaMesh> build_strip_mesh(const BezierPath& path, const BezierMeshOptions& options);

    // GL ES enum values of whole, exact names; 0 for any other text.
    static uint32_t gl_filter_from_name(const std::string& name);
    static uint32_t gl_wrap_from_name(const std::string& name);
    // The sampler flags of a filter pair. The wrap names are read but add nothing: the flag word
    // carries filtering only.
    static uint32_t gen_texture_flag(const std::string& min_filter, const std::string& mag_filter,
                                     const std::string& wrap_s, const std::string& wrap_t);
    static uint32_t gen_texture_flag(uint32_t min_filter, uint32_t mag_filter);
};

}  // namespace ae
