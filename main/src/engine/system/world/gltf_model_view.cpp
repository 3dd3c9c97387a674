// The glTF render component's model view for physics and soft bodies.
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/resource/hashed_name.h"
#include "engine/system/world/gltf_render_component.h"

namespace ae {

// Null when either index is out of range; the stream and node lookups below go through it.
const NyxaMesh* GltfRenderComponent::primitive_at(size_t mesh, size_t primitive) const {
    if (mesh >= meshes.size() || primitive >= meshes[mesh].primitives.size()) return nullptr;
    return meshes[mesh].primitives[primitive].get();
}

bool GltfRenderComponent::is_mesh_skinned(size_t mesh) const {
    return mesh < meshes.size() && meshes[mesh].model && meshes[mesh].model->is_skinned();
}

size_t GltfRenderComponent::get_primitive_count(size_t mesh) const {
    return mesh < meshes.size() ? meshes[mesh].primitives.size() : 0;
}

// 0 for a missing primitive, the same as for one without buffers.
size_t GltfRenderComponent::get_stream_count(size_t mesh, size_t primitive) const {
    const NyxaMesh* found = primitive_at(mesh, primitive);
    return found ? found->vertex_buffers.size() : 0;
}

SoftBodyVertexStream GltfRenderComponent::get_stream(size_t mesh, size_t primitive, size_t stream) const {
    SoftBodyVertexStream view;
    const NyxaMesh* found = primitive_at(mesh, primitive);
    // A bad index or a null buffer returns the default view.
    if (!found || stream >= found->vertex_buffers.size() || !found->vertex_buffers[stream]) return view;
    const VertexBuffer& buffer = *found->vertex_buffers[stream];
    // Only position and normal streams are tagged; other slots keep the view's default attribute.
    if (buffer.slot == gfx::Attrib::Position) view.attribute = SoftBodyVertexStream::POSITION;
    if (buffer.slot == gfx::Attrib::Normal) view.attribute = SoftBodyVertexStream::NORMAL;
    // A handle is filled only for dynamic buffers; static ones leave the default handle, while the
    // vertex count is set in every case.
    if (buffer.handles && buffer.handles->kind == VBHandle::Dynamic) view.handle = buffer.handles->dynamic_handle;
    view.vertex_count = buffer.count;
    return view;
}

// An out-of-range node is ignored, and world matrices are not recomputed here.
void GltfRenderComponent::set_node_local_matrix(uint16_t node, const glm::mat4& local) {
    if (node < nodes.size()) nodes[node].local = local;
}

// The primitive's node is looked up in the physics node copies that `update_pose` fills.
const GltfPhysicsNode* GltfRenderComponent::get_primitive_node(size_t mesh, size_t primitive) const {
    const NyxaMesh* found = primitive_at(mesh, primitive);
    return found ? get_node(found->node) : nullptr;
}

// Moves the CPU copy out: a second call for the same primitive returns null, because a moved-from
// unique_ptr is empty.
std::unique_ptr<PhysicsMeshPart> GltfRenderComponent::take_physics_mesh_part(size_t mesh, size_t primitive) {
    if (mesh >= meshes.size() || primitive >= meshes[mesh].cpu_copies.size()) return nullptr;
    return std::move(meshes[mesh].cpu_copies[primitive]);
}

const GltfPhysicsNode* GltfRenderComponent::get_node(uint16_t index) const {
    return index < _physics_nodes.size() ? &_physics_nodes[index] : nullptr;
}

bool GltfRenderComponent::find_node_by_name_hash(uint32_t hash, uint16_t& index) const {
    bool found = false;
    for (const auto& [name, position] : node_index) {
        // Each name is hashed on every call; entries with another hash, or with a position outside
        // the node list, are skipped.
        if (HashedName(name.c_str()).hash != hash || position < 0 || size_t(position) >= nodes.size()) continue;
        // Of names that share a hash, the node met first in the list.
        if (!found || position < index) index = uint16_t(position);
        found = true;
    }
    return found;
}

}  // namespace ae
