// What physics reads of the models an entity draws. The render components of POD and glTF models
// implement these views, so the physics side neither includes nor depends on the loaders: the
// converter finds the first component of each kind on an entity and asks it through its view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/physics/physics_mesh_part.h"
#include "engine/physics/soft_body_render_target.h"

namespace ae {

// A POD mesh as its model holds it. Sizes are in bytes; the converter checks them all before it
// reads a byte, since they come from case content.
struct PodPhysicsMesh {
    const uint8_t* vertex_data = nullptr;
    size_t vertex_data_size = 0;
    // Bytes from one vertex to the next; each vertex starts with its x, y, z floats.
    uint32_t stride = 0;
    uint32_t vertex_count = 0;
    uint32_t face_count = 0;
    const uint8_t* index_data = nullptr;
    size_t index_data_size = 0;
    // The POD data type of an index: 3 is 16-bit unsigned, anything else 32-bit.
    int index_type = 0;
};

constexpr int k_pod_index_type_uint16 = 3;

class PodMeshSource {
public:
    virtual ~PodMeshSource() = default;
    // False when the component has no mesh loaded.
    virtual bool get_physics_mesh(PodPhysicsMesh& mesh) const = 0;
    // The matrix of the POD node the component draws.
    virtual glm::mat4 get_node_matrix() const = 0;
};

// One node of a glTF model as physics walks it.
struct GltfPhysicsNode {
    uint16_t index = 0;
    std::vector<uint16_t> children;
    glm::mat4 local{1.0f};
    // In model space.
    glm::mat4 global{1.0f};
};

// Its meshes, primitives and skins are those of the soft-body view it extends.
class GltfModelSource : public SoftBodyRenderTarget {
public:
    // The node that places the primitive, or null when its index names none.
    virtual const GltfPhysicsNode* get_primitive_node(size_t mesh, size_t primitive) const = 0;
    // Hands over the part the loader prepared for the primitive: afterwards the primitive holds
    // none, so a model's parts reach one shape only. Null when there is none (left).
    virtual std::unique_ptr<PhysicsMeshPart> take_physics_mesh_part(size_t mesh, size_t primitive) = 0;
    // Null for an index that names no node.
    virtual const GltfPhysicsNode* get_node(uint16_t index) const = 0;
    // The node index of a hashed node name; false when the model has no such node.
    virtual bool find_node_by_name_hash(uint32_t hash, uint16_t& index) const = 0;
};

}  // namespace ae
