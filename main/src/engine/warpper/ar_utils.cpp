/*
 * Turns script points into drawable ribbons and maps GL names to numbers. Points, given either as
 * a vector or gathered from a MapData, become a BezierPath. lay_bezier_strip fills a BezierStrip
 * from that path, and upload copies the strip into a new NyxaMesh. build_mesh_from_bezier then
 * hands the mesh, with a box derived from its bounds, to the named entity's mesh render component
 * in the current scene. build_strip_mesh returns the mesh to the caller instead. Filter and wrap
 * names are looked up in fixed tables, and filter pairs are turned into the renderer's sampler
 * flags.
 */
#include "engine/warpper/ar_utils.h"

#include "engine/base/application/ar_application.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/resource-manager/texture_files.h"
#include "engine/resource/vertex_format.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/bezier_path.h"
#include "engine/warpper/bezier_strip.h"

namespace ae {

namespace {

constexpr uint32_t k_gl_triangles = 4;

// One row of a name-to-enum table; the lookup compares the whole name with the row's name.
struct NamedValue {
    const char* name;
    uint32_t value;
};

constexpr NamedValue k_filter_names[] = {
    {"GL_NEAREST", 0x2600},
    {"GL_LINEAR", 0x2601},
    {"GL_NEAREST_MIPMAP_NEAREST", 0x2700},
    {"GL_LINEAR_MIPMAP_NEAREST", 0x2701},
    {"GL_NEAREST_MIPMAP_LINEAR", 0x2702},
    {"GL_LINEAR_MIPMAP_LINEAR", 0x2703},
};

constexpr NamedValue k_wrap_names[] = {
    {"GL_CLAMP_TO_EDGE", 0x812F},
    {"GL_REPEAT", 0x2901},
    {"GL_MIRRORED_REPEAT", 0x8370},
};

// Linear scan for an exact, case-sensitive match, where the first row that matches wins. For
// example, "GL_LINEAR" finds its row, while "gl_linear" or "GL_LINEAR " falls through to 0.
template <size_t N>
uint32_t value_of(const NamedValue (&table)[N], const std::string& name) {
    for (const NamedValue& entry : table) {
        if (name == entry.name) return entry.value;
    }
    return 0;
}

// Any nonzero space collapses to 1, so 7 and 1 build the same path.
BezierPath path_of(const std::vector<ARVec3>& points, bool closed, unsigned space) {
    BezierPath path(points, closed);
    path.set_space(space != 0 ? 1 : 0);
    return path;
}

// Aggregate initialisation, so the argument order must follow BezierMeshOptions' member order.
// Reordering either side silently swaps settings. The space value is collapsed to 0 or 1 here as
// well as on the path.
BezierMeshOptions options_of(bool flatten, float width, float accuracy, float max_angle_error,
                             float min_vertex_spacing, bool tile_by_width, float texture_tiling, unsigned space) {
    return {flatten, width, accuracy, max_angle_error, min_vertex_spacing, tile_by_width, texture_tiling,
            space != 0 ? 1 : 0};
}

// Copies the strip into the renderer's static buffers; the mesh's box holds the minimum and
// maximum corners of the positions.
std::shared_ptr<NyxaMesh> upload(BezierStrip& strip) {
    auto mesh = std::make_shared<NyxaMesh>();
    // Sizes are narrowed to uint32_t, and each vertex is read with a stride of sizeof(StripVertex)
    // in the position, normal and texture-coordinate layout.
    fill_nyxa_mesh_raw(mesh, strip.vertices.data(), uint32_t(strip.vertices.size()), sizeof(StripVertex),
                       strip.indices.data(), uint32_t(strip.indices.size()), VERTEX_P_N_T, k_gl_triangles,
                       k_gl_static_draw, k_gl_static_draw, 0);
    return mesh;
}

// The mesh render component a script's ribbon goes to; null (logged, but silently without a
// current scene) when there is none.
MeshRenderComponent* strip_target(const std::string& name) {
    // Without a current scene this returns null before any log line is written.
    ARScene* scene = ARApplication::shared_application()->get_current_scene();
    if (!scene) return nullptr;
    Entity* entity = scene->find_entity_by_name(name);
    if (!entity) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "build_mesh_from_bezier: the current scene has no entity '%s'\n",
               name.c_str());
        return nullptr;
    }
    // The static_cast relies on the COMPONENT_MESH_RENDER lookup only ever yielding a
    // MeshRenderComponent.
    auto* component = static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER));
    if (!component) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "build_mesh_from_bezier: the entity '%s' has no mesh render component\n",
               name.c_str());
    }
    return component;
}

}  // namespace

// The strip is laid before the target is looked up, so that refused input is reported whatever
// the scene holds, and uploaded only once there is a component to take it.
void ARUtils::build_mesh_from_bezier(const std::string& name, const std::vector<ARVec3>& points, float width,
                                     bool closed, bool flatten, float accuracy, float max_angle_error,
                                     float min_vertex_spacing, unsigned space, bool tile_by_width,
                                     float texture_tiling) {
    BezierStrip strip;
    const BezierMeshOptions options = options_of(flatten, width, accuracy, max_angle_error, min_vertex_spacing,
                                                 tile_by_width, texture_tiling, space);
    // A refused strip stops here, before the scene is consulted, so nothing is looked up or
    // uploaded.
    if (!lay_bezier_strip(path_of(points, closed, space), options, strip)) return;
    MeshRenderComponent* component = strip_target(name);
    if (!component) return;
    std::shared_ptr<NyxaMesh> mesh = upload(strip);
    EntityBox box;
    // The box is centred between the bounds with half their span. Bounds of min (0,0,0) and max
    // (2,4,0) give centre (1,2,0) and half extents (1,2,0).
    box.center = (mesh->bounds.min + mesh->bounds.max) * 0.5f;
    box.half_extents = (mesh->bounds.max - mesh->bounds.min) * 0.5f;
    component->set_gpu_mesh(std::move(mesh), box);
}

void ARUtils::build_mesh_from_bezier(const std::string& name, MapData* points, float width, bool closed,
                                     bool flatten, float accuracy, float max_angle_error, float min_vertex_spacing,
                                     unsigned space, bool tile_by_width, float texture_tiling) {
    // A null map leaves this empty, and the empty list is still passed on, so laying the strip
    // decides what happens to it.
    std::vector<ARVec3> gathered;
    if (points) {
        // Entries are taken in the map's own iteration order. Vector entries are appended one by
        // one, arrays of vectors are appended in index order, and entries of any other type are
        // skipped.
        for (const auto& entry : points->values()) {
            if (entry.second.get_type() == DATA_VEC3) {
                gathered.push_back(points->get_vec3(entry.first));
            } else if (entry.second.get_type() == DATA_ARRAY) {
                const ArrayData list(*points->get_array_data(entry.first));
                // A list whose element type is not a vector is skipped whole, even if it holds
                // some usable values.
                if (list.get_type() != DATA_VEC3) continue;
                for (int i = 0; i < list.get_size(); ++i) gathered.push_back(list.get_vec3(i));
            }
        }
    }
    build_mesh_from_bezier(name, gathered, width, closed, flatten, accuracy, max_angle_error, min_vertex_spacing,
                           space, tile_by_width, texture_tiling);
}

// The parameter order differs from build_mesh_from_bezier: here width follows tile_by_width.
// Callers moving between the two must reorder their arguments.
std::shared_ptr<NyxaMesh> ARUtils::create_bezier_mesh(const std::vector<ARVec3>& points, bool closed, bool flatten,
                                                      unsigned space, bool tile_by_width, float width,
                                                      float accuracy, float max_angle_error,
                                                      float min_vertex_spacing, float texture_tiling) {
    return build_strip_mesh(path_of(points, closed, space),
                            options_of(flatten, width, accuracy, max_angle_error, min_vertex_spacing, tile_by_width,
                                       texture_tiling, space));
}

// No scene or entity is involved; the caller receives the mesh directly, or null when the strip is
// refused.
std::shared_ptr<NyxaMesh> ARUtils::build_strip_mesh(const BezierPath& path, const BezierMeshOptions& options) {
    BezierStrip strip;
    if (!lay_bezier_strip(path, options, strip)) return nullptr;
    return upload(strip);
}

uint32_t ARUtils::gl_filter_from_name(const std::string& name) { return value_of(k_filter_names, name); }

uint32_t ARUtils::gl_wrap_from_name(const std::string& name) { return value_of(k_wrap_names, name); }

// The renderer's sampler flags carry filtering only: the wrap names have nothing to set.
uint32_t ARUtils::gen_texture_flag(const std::string& min_filter, const std::string& mag_filter,
                                   const std::string& /*wrap_s*/, const std::string& /*wrap_t*/) {
    // Unknown filter names reach the flag conversion as 0.
    return gen_texture_flag(gl_filter_from_name(min_filter), gl_filter_from_name(mag_filter));
}

uint32_t ARUtils::gen_texture_flag(uint32_t min_filter, uint32_t mag_filter) {
    return gl_filters_to_sampler_flags(min_filter, mag_filter);
}

}  // namespace ae
