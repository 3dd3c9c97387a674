// One mesh gathered from an entity for physics: positions and a triangle list, copied out of the
// model so that shapes can refer to them for as long as they live. A glTF primitive keeps one from
// load time; the physics side takes it over when it builds a mesh or hull shape. The bytes come
// from case content, so a part is checked as a whole before any shape reads it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace ae {

struct PhysicsMeshPart {
    uint64_t vertex_count = 0;
    // Three a triangle; a trailing one or two are ignored.
    uint64_t index_count = 0;
    // Bytes an index: 1, 2 or 4.
    uint32_t index_size = 4;
    // Bytes a coordinate: 4 (float).
    uint32_t vertex_component_size = 4;
    // Places the part's vertices in the entity's model space.
    glm::mat4 transform{1.0f};
    // index_count indices of index_size bytes each, in host byte order.
    std::vector<uint8_t> indices;
    // x, y, z a vertex.
    std::vector<float> vertices;

    uint64_t triangle_count() const { return index_count / 3; }
    // Index `i` widened; the caller keeps i below index_count.
    uint32_t index_at(uint64_t i) const;
};

// What a glTF primitive keeps from load time for physics is such a part.
using MeshCpuCopy = PhysicsMeshPart;

// Whether shapes may read the part: sizes of 1, 2 or 4 bytes an index and 4 a coordinate, blocks
// as long as the counts say, counts that Bullet's int fields hold, every index of a whole triangle
// below the vertex count and every position finite. A part that fails would make Bullet and the
// gatherer read past its vertices or poison Bullet's trees.
bool is_sound_mesh_part(const PhysicsMeshPart& part);

// A converted joint tree.
struct PhysicsSkeleton {
    int joint_count = 0;
    // Each joint's position in the model's space, w = 1, breadth first below the root.
    std::vector<glm::vec4> rest_positions;
    // Chain index -> glTF node index.
    std::unordered_map<int, uint16_t> joint_nodes;
    glm::vec3 root_position{0.0f};
};

}  // namespace ae
