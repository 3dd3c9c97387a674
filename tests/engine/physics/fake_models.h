// Stand-ins for the POD and glTF render components in the physics tests: components of kinds 4
// and 5 that answer physics through its model views, filled by the test. The host makes them once
// `install_fake_models` has put their factories in its table.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/physics_model_source.h"
#include "engine/resource/hashed_name.h"
#include "engine/system/world/base_component.h"
#include "engine/system/world/component_traits.h"
#include "physics_test_host.h"

namespace ae::test {

class FakeComponentBase : public BaseComponent {
public:
    using BaseComponent::BaseComponent;
    capnp::MallocMessageBuilder* create_message_builder(unsigned) override { return nullptr; }
    capnp::MallocMessageBuilder* get_message_builder() const override { return nullptr; }
    const capnp::_::RawSchema* get_schema() const override { return nullptr; }
};

class FakePodModel : public FakeComponentBase, public PodMeshSource {
public:
    using FakeComponentBase::FakeComponentBase;
    bool get_physics_mesh(PodPhysicsMesh& out) const override {
        if (!loaded) return false;
        out = mesh;
        return true;
    }
    glm::mat4 get_node_matrix() const override { return node_matrix; }

    // `positions` x, y, z a vertex, each padded to `stride` bytes; 16-bit indices.
    void set_mesh(const std::vector<float>& positions, uint32_t stride, const std::vector<uint16_t>& triangle_indices) {
        const uint32_t count = static_cast<uint32_t>(positions.size() / 3);
        vertex_bytes.assign(size_t{count} * stride, 0);
        for (uint32_t v = 0; v < count; ++v) std::memcpy(&vertex_bytes[size_t{v} * stride], &positions[v * 3], 12);
        index_bytes.resize(triangle_indices.size() * 2);
        std::memcpy(index_bytes.data(), triangle_indices.data(), index_bytes.size());
        mesh = {vertex_bytes.data(), vertex_bytes.size(), stride, count,
                static_cast<uint32_t>(triangle_indices.size() / 3), index_bytes.data(), index_bytes.size(),
                k_pod_index_type_uint16};
        loaded = true;
    }

    bool loaded = false;
    PodPhysicsMesh mesh;
    glm::mat4 node_matrix{1.0f};
    std::vector<uint8_t> vertex_bytes;
    std::vector<uint8_t> index_bytes;
};

class FakeGltfModel : public FakeComponentBase, public GltfModelSource {
public:
    struct Primitive {
        std::unique_ptr<PhysicsMeshPart> part;
        uint16_t node = 0;
        std::vector<SoftBodyVertexStream> streams;
    };
    struct Mesh {
        bool skinned = false;
        std::vector<Primitive> primitives;
    };

    using FakeComponentBase::FakeComponentBase;
    size_t get_mesh_count() const override { return meshes.size(); }
    bool is_mesh_skinned(size_t mesh) const override { return meshes[mesh].skinned; }
    size_t get_primitive_count(size_t mesh) const override { return meshes[mesh].primitives.size(); }
    const GltfPhysicsNode* get_primitive_node(size_t mesh, size_t primitive) const override {
        return get_node(meshes[mesh].primitives[primitive].node);
    }
    std::unique_ptr<PhysicsMeshPart> take_physics_mesh_part(size_t mesh, size_t primitive) override {
        return std::move(meshes[mesh].primitives[primitive].part);
    }
    const GltfPhysicsNode* get_node(uint16_t index) const override {
        return index < nodes.size() ? &nodes[index] : nullptr;
    }
    bool find_node_by_name_hash(uint32_t hash, uint16_t& index) const override {
        auto it = names.find(hash);
        if (it == names.end()) return false;
        index = it->second;
        return true;
    }
    size_t get_stream_count(size_t mesh, size_t primitive) const override {
        return meshes[mesh].primitives[primitive].streams.size();
    }
    SoftBodyVertexStream get_stream(size_t mesh, size_t primitive, size_t stream) const override {
        return meshes[mesh].primitives[primitive].streams[stream];
    }
    void set_node_local_matrix(uint16_t node, const glm::mat4& local) override {
        if (node < nodes.size()) nodes[node].local = local;
        ++local_writes;
    }
    void set_model_matrix_override(bool on, const glm::mat4& matrix) override {
        override_on = on;
        override_matrix = matrix;
    }
    void mark_pose_dirty() override { ++pose_dirty_marks; }

    // A node placed by `translation` below `parent` (-1: a root); returns its index.
    uint16_t add_node(const std::string& name, int parent, const glm::vec3& translation) {
        GltfPhysicsNode node;
        node.index = static_cast<uint16_t>(nodes.size());
        node.local = glm::translate(glm::mat4(1.0f), translation);
        node.global = parent < 0 ? node.local : nodes[parent].global * node.local;
        if (parent >= 0) nodes[parent].children.push_back(node.index);
        names[HashedName(name.c_str()).hash] = node.index;
        nodes.push_back(node);
        return node.index;
    }

    // One primitive of a new mesh: a part with `positions` and 32-bit `triangle_indices`.
    void add_primitive(bool skinned, uint16_t node, const std::vector<float>& positions,
                       const std::vector<uint32_t>& triangle_indices) {
        auto part = std::make_unique<PhysicsMeshPart>();
        part->vertex_count = positions.size() / 3;
        part->index_count = triangle_indices.size();
        part->vertices = positions;
        part->indices.resize(triangle_indices.size() * 4);
        if (!triangle_indices.empty()) std::memcpy(part->indices.data(), triangle_indices.data(), part->indices.size());
        Mesh mesh;
        mesh.skinned = skinned;
        mesh.primitives.push_back({std::move(part), node, {}});
        meshes.push_back(std::move(mesh));
    }

    std::vector<Mesh> meshes;
    std::vector<GltfPhysicsNode> nodes;
    std::map<uint32_t, uint16_t> names;
    int local_writes = 0;
    bool override_on = false;
    glm::mat4 override_matrix{0.0f};
    int pose_dirty_marks = 0;
};

template <class Fake, int Type>
class FakeModelTraits final : public ComponentTraitsBase {
public:
    BaseComponent* create_component(Entity* owner) override { return new Fake(owner, this); }
    void copy_data_in(capnp::MallocMessageBuilder*, cproto::ComponentDataUnion::Reader) override {}
    void copy_data_out(cproto::ComponentDataUnion::Builder, capnp::MallocMessageBuilder*) override {}
    bool has_data() const override { return false; }
    int get_type_id() const override { return Type; }
    const char* get_component_name() const override { return "FakeModel"; }
    const char* get_data_name() const override { return "FakeModelData"; }
};

// The factories live for the process: components of a test may outlive its fixture's members.
inline void install_fake_models(PhysicsTestHost& host) {
    static FakeModelTraits<FakePodModel, COMPONENT_POD_RENDER> pod;
    static FakeModelTraits<FakeGltfModel, COMPONENT_GLTF_RENDER> gltf;
    host.replace_traits(COMPONENT_POD_RENDER, &pod);
    host.replace_traits(COMPONENT_GLTF_RENDER, &gltf);
}

inline FakeGltfModel* give_gltf(Entity& entity) {
    return static_cast<FakeGltfModel*>(entity.add_component(COMPONENT_GLTF_RENDER));
}

inline FakePodModel* give_pod(Entity& entity) {
    return static_cast<FakePodModel*>(entity.add_component(COMPONENT_POD_RENDER));
}

// A flat grid of `side` x `side` points one unit apart in the XZ plane, as positions and the two
// triangles of each cell.
inline void flat_grid(int side, std::vector<float>& positions, std::vector<uint32_t>& indices) {
    positions.clear();
    indices.clear();
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) positions.insert(positions.end(), {float(c), 0.0f, float(r)});
    }
    for (int r = 0; r + 1 < side; ++r) {
        for (int c = 0; c + 1 < side; ++c) {
            const uint32_t a = r * side + c;
            indices.insert(indices.end(), {a, a + 1, a + side, a + 1, a + side + 1, a + side});
        }
    }
}

}  // namespace ae::test

namespace ae::test {

// A glTF rig on `entity`: a root joint named "root" at `origin` whose children, in order, are
// `count` joints laid out in rows of `per_row`, `spacing` apart along +X and down -Y.
inline FakeGltfModel* give_joint_grid(Entity& entity, int count, int per_row, const glm::vec3& origin, float spacing) {
    FakeGltfModel* model = give_gltf(entity);
    const uint16_t root = model->add_node("root", -1, origin);
    for (int k = 0; k < count; ++k) {
        const glm::vec3 offset(float(k % per_row) * spacing, -float(k / per_row) * spacing, 0.0f);
        model->add_node("joint" + std::to_string(k), root, offset);
    }
    return model;
}

// A soft body made from the joint grid of a new entity at the origin, configured and updated
// once, as a script's create_physics_body does.
inline Entity* add_soft_skeleton(std::vector<std::unique_ptr<Entity>>& entities, const std::string& shape, int count, int per_row, const glm::vec3& origin,
                                 float spacing, MapData settings = MapData()) {
    entities.push_back(std::make_unique<Entity>("soft"));
    Entity* entity = entities.back().get();
    give_joint_grid(*entity, count, per_row, origin, spacing);
    settings.put_string("physics_type", "dynamic_soft");
    settings.put_string("shape_type", shape);
    settings.put_string("root_skeleton_name", "root");
    auto* component = static_cast<PhysicsComponent*>(entity->add_component(COMPONENT_PHYSICS));
    component->configure(settings, -1);
    component->update(0.0f);
    return entity;
}

}  // namespace ae::test

namespace ae::test {

// Physics tests whose entities draw stand-in models.
class ModelPhysicsTest : public PhysicsTest {
protected:
    ModelPhysicsTest() { install_fake_models(host); }
};

}  // namespace ae::test
