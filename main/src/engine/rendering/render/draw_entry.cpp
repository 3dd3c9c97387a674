// What every pass does for one mesh-draw entry: its buffers and its transforms.
#include <algorithm>
#include <array>

#include <glm/vec4.hpp>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_uniforms.h"
#include "engine/rendering/render/scene_renderer.h"

namespace ae {

namespace {

const HashedName k_bone_limit("NYXA_BONE_LIMIT");
const HashedName k_low_bone_limit("NYXA_LOW_BONE_LIMIT");
const HashedName k_high_bone_limit("NYXA_HIGH_BONE_LIMIT");
const HashedName k_skin_rows[3] = {"u_skinMatRow1", "u_skinMatRow2", "u_skinMatRow3"};

}  // namespace

void bind_mesh_buffers(const NyxaMesh& mesh) {
    // A buffer without a live handle takes no stream: the next one moves up into its place.
    uint8_t stream = 0;
    for (const std::shared_ptr<VertexBuffer>& buffer : mesh.vertex_buffers) {
        // Null buffers, buffers without handles and any past the stream limit are skipped; a
        // handle that is invalid for its kind also takes no stream.
        if (!buffer || !buffer->handles || stream >= gfx::k_max_vertex_streams) continue;
        const VBHandle& handles = *buffer->handles;
        if (handles.kind == VBHandle::Static && gfx::is_valid(handles.static_handle)) {
            gfx::set_vertex_buffer(stream++, handles.static_handle, buffer->start, buffer->count);
        } else if (handles.kind == VBHandle::Dynamic && gfx::is_valid(handles.dynamic_handle)) {
            gfx::set_vertex_buffer(stream++, handles.dynamic_handle, buffer->start, buffer->count);
        }
    }
    const IndexBuffer* index = mesh.index_buffer.get();
    // A mesh without index handles draws from vertex buffers alone; an index handle invalid for
    // its kind likewise sets nothing.
    if (!index || !index->handles) return;
    if (index->handles->kind == VBHandle::Static && gfx::is_valid(index->handles->static_handle)) {
        gfx::set_index_buffer(index->handles->static_handle, index->start, index->count);
    } else if (index->handles->kind == VBHandle::Dynamic && gfx::is_valid(index->handles->dynamic_handle)) {
        gfx::set_index_buffer(index->handles->dynamic_handle, index->start, index->count);
    }
}

int set_draw_transforms(const MeshDrawEntry& entry) {
    // Two matrices per draw, the model matrix then the entry's second one, are set as one
    // transform block.
    const glm::mat4 matrices[2] = {entry.model, entry.second};
    gfx::set_transform(matrices, 2);
    // Unskinned entries, or ones without bones or a material, return 0 after the transforms are
    // set.
    if (entry.bone_count <= 0 || !entry.bones || !entry.material) return 0;
    // The bone-limit define is chosen from the unclamped bone count: counts up to the low limit
    // get the low variant.
    entry.material->defines[k_bone_limit] =
        entry.bone_count <= SceneRenderer::k_low_bone_limit ? k_low_bone_limit : k_high_bone_limit;
    // Clamped so the rows array is never overrun; the clamped count is returned even without a
    // shader database.
    const int bones = std::min(entry.bone_count, SceneRenderer::k_max_bones);
    const ShaderDatabaseRef db = main_shader_database();
    if (!db) return bones;
    std::array<glm::vec4, SceneRenderer::k_max_bones> rows;
    // Each bone goes out as three rows, row k taken across the four columns, one uniform array per
    // row; the fourth row is not sent. A bone translated by (5, 6, 7) gives rows ending in 5, 6
    // and 7.
    for (int k = 0; k < 3; ++k) {
        for (int b = 0; b < bones; ++b) {
            const glm::mat4& bone = entry.bones[b];
            rows[size_t(b)] = glm::vec4(bone[0][k], bone[1][k], bone[2][k], bone[3][k]);
        }
        upload_uniform(*db, k_skin_rows[k], rows.data(), uint16_t(bones));
    }
    return bones;
}

}  // namespace ae
