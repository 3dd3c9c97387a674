/*
 * Gathers physics input from the models an entity draws. For mesh parts it walks the entity and
 * its children depth first and takes, from each entity, the first POD render component and the
 * first glTF render component. A POD mesh is checked against the byte sizes of its blocks, then
 * only its positions and its raw index bytes are copied. glTF parts are handed over whole by the
 * model. Each part is placed by the caller's matrix times the model's own transform. For a
 * skeleton it walks the glTF nodes below a named root breadth first.
 */
#include "engine/physics/entity_physics_data_converter.h"

#include <cstring>
#include <deque>
#include <unordered_set>

#include "engine/physics/engine_logger.h"
#include "engine/physics/physics_model_source.h"
#include "engine/resource/hashed_name.h"
#include "engine/system/world/base_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"

namespace ae {

namespace {

// Only the first matching, non-null component counts, so a second model of the same kind on one
// entity is ignored; with no match the callers' dynamic_cast of null also yields null.
BaseComponent* first_of_kind(Entity* entity, int type_id) {
    for (BaseComponent* component : entity->get_components()) {
        if (component && component->get_type_id() == type_id) return component;
    }
    return nullptr;
}

// The mesh's blocks hold what its counts say: every vertex's three floats inside the vertex block
// and three indices a face inside the index block.
bool is_sound_pod_mesh(const PodPhysicsMesh& mesh, uint32_t index_size) {
    if (!mesh.vertex_data || !mesh.index_data) return false;
    constexpr uint64_t k_position_bytes = 3 * sizeof(float);
    if (mesh.stride < k_position_bytes || mesh.vertex_count == 0) return false;
    // Only the last vertex needs its three floats; the stride gap after it is not required. With 4
    // vertices at stride 20 this is 3*20+12 = 72 bytes, not 80. vertex_count is known to be at
    // least 1 here, so the subtraction cannot wrap, and 64-bit math keeps a large count times
    // stride from overflowing.
    const uint64_t vertex_bytes = uint64_t{mesh.vertex_count - 1} * mesh.stride + k_position_bytes;
    // For example, 10 faces with 2-byte indices need 10*3*2 = 60 bytes of index data.
    const uint64_t index_bytes = uint64_t{mesh.face_count} * 3 * index_size;
    return vertex_bytes <= mesh.vertex_data_size && index_bytes <= mesh.index_data_size;
}

}  // namespace

PodMeshSource* EntityPhysicsDataConverter::find_pod_model(Entity* entity) {
    return dynamic_cast<PodMeshSource*>(first_of_kind(entity, COMPONENT_POD_RENDER));
}

GltfModelSource* EntityPhysicsDataConverter::find_gltf_model(Entity* entity) {
    return dynamic_cast<GltfModelSource*>(first_of_kind(entity, COMPONENT_GLTF_RENDER));
}

void EntityPhysicsDataConverter::collect_mesh_parts(Entity* entity, std::vector<std::unique_ptr<PhysicsMeshPart>>& parts,
                                                    const glm::mat4& matrix) {
    if (!entity) return;
    if (PodMeshSource* pod = find_pod_model(entity)) _collect_pod(*pod, parts, matrix);
    if (GltfModelSource* gltf = find_gltf_model(entity)) _collect_gltf(*gltf, parts, matrix);
    for (Entity* child : entity->get_children()) collect_mesh_parts(child, parts, matrix);
}

void EntityPhysicsDataConverter::_collect_pod(PodMeshSource& model, std::vector<std::unique_ptr<PhysicsMeshPart>>& parts,
                                              const glm::mat4& matrix) {
    PodPhysicsMesh mesh;
    if (!model.get_physics_mesh(mesh) || !mesh.vertex_data || !mesh.index_data) return;
    // Any index type other than the 16-bit one is read as 4-byte indices.
    const uint32_t index_size = mesh.index_type == k_pod_index_type_uint16 ? 2 : 4;
    if (!is_sound_pod_mesh(mesh, index_size)) {
        AE_ENGINE_LOGGER("[EntityPhysicsDataConverter] POD mesh refused: its blocks are shorter than its counts\n");
        return;
    }
    auto part = std::make_unique<PhysicsMeshPart>();
    part->vertex_count = mesh.vertex_count;
    part->index_count = uint64_t{mesh.face_count} * 3;
    part->index_size = index_size;
    part->vertex_component_size = 4;
    part->vertices.resize(uint64_t{mesh.vertex_count} * 3);
    // Each vertex keeps only its first 12 bytes, its position, and is packed tightly into 3
    // floats; any other attributes inside the stride are dropped. This matches the
    // vertex_component_size of 4 that is_sound_mesh_part requires.
    for (uint64_t v = 0; v < mesh.vertex_count; ++v) {
        std::memcpy(&part->vertices[v * 3], mesh.vertex_data + v * mesh.stride, 3 * sizeof(float));
    }
    // The index bytes are copied raw at their source width, so PhysicsMeshPart::index_at must read
    // them with the same index_size.
    part->indices.assign(mesh.index_data, mesh.index_data + part->index_count * index_size);
    // The model's node matrix is applied first and the caller's matrix last.
    part->transform = matrix * model.get_node_matrix();
    parts.push_back(std::move(part));
}

void EntityPhysicsDataConverter::_collect_gltf(GltfModelSource& model,
                                               std::vector<std::unique_ptr<PhysicsMeshPart>>& parts,
                                               const glm::mat4& matrix) {
    for (size_t mesh = 0; mesh < model.get_mesh_count(); ++mesh) {
        const bool skinned = model.is_mesh_skinned(mesh);
        for (size_t primitive = 0; primitive < model.get_primitive_count(mesh); ++primitive) {
            std::unique_ptr<PhysicsMeshPart> part = model.take_physics_mesh_part(mesh, primitive);
            if (!part) continue;
            // A skinned mesh takes no node transform, so its part is placed by the caller's matrix
            // alone; a primitive without a node is placed the same way.
            const GltfPhysicsNode* node = skinned ? nullptr : model.get_primitive_node(mesh, primitive);
            part->transform = node ? matrix * node->global : matrix;
            parts.push_back(std::move(part));
        }
    }
}

void EntityPhysicsDataConverter::convert_joints(GltfModelSource* model, PhysicsSkeleton& skeleton,
                                                const std::string& root_name) {
    if (!model) return;
    uint16_t root_index = 0;
    const GltfPhysicsNode* root = nullptr;
    // The root is found by the hash of its name. It stays null when the hash is unknown or when
    // get_node returns nothing for the index found.
    if (model->find_node_by_name_hash(HashedName(root_name.c_str()).hash, root_index)) root = model->get_node(root_index);
    if (!root) {
        AE_ENGINE_LOGGER("[EntityPhysicsDataConverter] no joint find %s\n", root_name.c_str());
        return;
    }
    skeleton.joint_count = 0;
    // The root's translation column becomes the skeleton's origin. The root itself is not added as
    // a joint.
    skeleton.root_position = glm::vec3(root->global[3]);
    // A model's child lists come from its file: a node listed twice, or a cycle, is walked once.
    std::unordered_set<uint16_t> seen{root->index};
    std::deque<const GltfPhysicsNode*> queue{root};
    while (!queue.empty()) {
        const GltfPhysicsNode* node = queue.front();
        queue.pop_front();
        if (node != root) {
            // Each joint stores its rest position as a homogeneous point (w = 1) and its node
            // index in the next slot, in breadth-first order.
            skeleton.rest_positions.push_back(glm::vec4(glm::vec3(node->global[3]), 1.0f));
            skeleton.joint_nodes[skeleton.joint_count] = node->index;
            ++skeleton.joint_count;
        }
        for (uint16_t child : node->children) {
            const GltfPhysicsNode* record = model->get_node(child);
            // Child indices with no node record are skipped. For example, if root 0 has children
            // {1,2} and node 1 also lists 2, the joints come out as 1 then 2, and 2 is stored only
            // once.
            if (record && seen.insert(child).second) queue.push_back(record);
        }
    }
}

}  // namespace ae
