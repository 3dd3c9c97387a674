/*
 * Collects Bullet's single-colour segments as vertex pairs with matching index pairs, and on flush
 * turns them into one line mesh drawn once in the world's render queue. The mesh and material are
 * made once and reused by every flush. Both lists are cleared at the end of every flush, whether
 * or not a draw was queued, so segments never carry over into the next frame.
 */
#include "engine/physics/ar_physics_world_debug_drawer.h"

#include <cstdint>

#include "engine/log/log.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

constexpr uint32_t k_vertex_type_position_colour = 5;
constexpr uint32_t k_mode_lines = 1;
constexpr uint32_t k_wide_indices = 1;

}  // namespace

ARPhysicsWorldDebugDrawer::ARPhysicsWorldDebugDrawer()
    : _mesh(std::make_shared<NyxaMesh>()), _material(std::make_shared<NyxaMaterial>("draw_lines")) {
    _material->program = HashedName("draw_lines");
}

ARPhysicsWorldDebugDrawer::~ARPhysicsWorldDebugDrawer() = default;

// Each segment gets two new vertices and shares none, so its index pair is always n and n + 1. For
// example, the third segment gets vertices 4 and 5.
void ARPhysicsWorldDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    const auto n = static_cast<uint32_t>(_vertices.size());
    const float r = color.x(), g = color.y(), b = color.z();
    _vertices.push_back({from.x(), from.y(), from.z(), r, g, b, 1.0f});
    _vertices.push_back({to.x(), to.y(), to.z(), r, g, b, 1.0f});
    _indices.push_back(n);
    _indices.push_back(n + 1);
}

void ARPhysicsWorldDebugDrawer::flush() {
    RenderQueue* queue = world_render_queue();
    // The sizes are computed in 64 bits so that the check against UINT32_MAX is not itself
    // truncated. For example, 200 million vertices of 28 bytes make 5.6e9 bytes, which is refused.
    const uint64_t vertex_bytes = uint64_t(_vertices.size()) * sizeof(LineVertex);
    const uint64_t index_bytes = uint64_t(_indices.size()) * sizeof(uint32_t);
    // With no render queue or nothing collected, no draw is queued, but the lists are still
    // emptied below.
    if (queue && !_vertices.empty() && !_indices.empty()) {
        // The device takes blocks of 32-bit sizes; a world that draws more is not shown this frame.
        if (vertex_bytes > UINT32_MAX || index_bytes > UINT32_MAX) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %zu debug segments are too many to draw\n",
                   _indices.size() / 2);
        } else {
            const gfx::Memory* vertices = gfx::copy(_vertices.data(), uint32_t(vertex_bytes));
            const gfx::Memory* indices = gfx::copy(_indices.data(), uint32_t(index_bytes));
            const bool filled = fill_nyxa_mesh_raw(
                _mesh, const_cast<gfx::Memory*>(vertices), uint32_t(_vertices.size()), sizeof(LineVertex),
                const_cast<gfx::Memory*>(indices), uint32_t(_indices.size()), k_vertex_type_position_colour,
                k_mode_lines, k_gl_dynamic_draw, k_gl_dynamic_draw, k_wide_indices);
            // A mesh that could not be filled queues nothing this frame.
            if (filled) {
                NyxaMaterial& m = *_material;
                // The material state is set again on every flush: not transparent, line
                // primitives, depth write and the opaque pass bit added.
                m.get_params().transparent = 0;
                m.extra_state = gfx::STATE_PT_LINES;
                m.state_flags |= NyxaMaterial::k_depth_write;
                m.pass_bits |= pass_bit::k_opaque;
                MeshDrawEntry entry;
                entry.mesh = _mesh;
                entry.material = _material;
                queue->add_mesh_draw(std::move(entry));
            }
        }
    }
    // clear keeps the capacity, so the next frame's collection reuses the storage.
    _vertices.clear();
    _indices.clear();
}

}  // namespace ae
