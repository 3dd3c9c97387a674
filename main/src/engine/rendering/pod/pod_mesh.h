// One mesh of a model: vertex attributes that point into data blocks, face indices as the file
// stores them (16 or 32 bits), and the bone batches of a skinned mesh.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <unordered_map>
#include <vector>

#include "engine/rendering/pod/hashed_string.h"

namespace pvr::assets {

struct PODVertexAttribute {
    HashedString semantic;
    uint32_t data_type = 0;
    uint16_t offset = 0;  // bytes into a vertex
    uint8_t width = 0;    // components
    uint16_t data_block = 0;
};

struct PODDataBlock {
    std::vector<uint8_t> bytes;
    uint16_t stride = 0;
};

class PODMesh {
public:
    enum Primitive : uint32_t { k_triangle_list = 4, k_triangle_strips = 5 };

    // Appends a block; returns its index.
    uint32_t add_data_block(std::vector<uint8_t> bytes, uint16_t stride);
    // Grows the block list to reach `index` when needed.
    void set_data_block_stride(uint32_t index, uint16_t stride);
    const std::vector<PODDataBlock>& get_data_blocks() const { return _data_blocks; }

    // The attribute's position, or -1 when one of the same semantic exists and `replace` is false.
    int32_t add_vertex_attribute(const HashedString& semantic, uint32_t data_type, uint8_t width, uint16_t offset,
                                 uint16_t data_block, bool replace);
    const std::vector<PODVertexAttribute>& get_vertex_attributes() const { return _attributes; }
    // Null when the mesh has no attribute of that semantic.
    const PODVertexAttribute* find_vertex_attribute(const HashedString& semantic) const;

    // Takes the index bytes; the face count follows from their size and width.
    void set_faces(std::vector<uint8_t> bytes, uint32_t index_type);
    const std::vector<uint8_t>& get_face_data() const { return _face_data; }
    uint32_t get_face_index_type() const { return _face_index_type; }
    // Number of whole indices the face data holds, and one of them widened to 32 bits.
    size_t get_index_count() const;
    uint32_t get_index(size_t i) const;

    uint32_t get_batch_face_count(uint32_t batch) const;

    uint32_t num_vertices = 0;
    uint32_t num_faces = 0;
    std::vector<uint32_t> strip_lengths;
    uint32_t primitive_type = k_triangle_list;
    bool is_indexed = true;
    bool is_skinned = false;
    uint32_t max_bones_per_batch = 0;
    std::vector<uint32_t> bone_batches;  // bone node indices, max_bones_per_batch a batch
    std::vector<uint32_t> bone_batch_bone_counts;
    std::vector<uint32_t> bone_batch_offsets;  // first face of each batch
    glm::mat4 unpack_matrix{1.0f};

private:
    std::vector<PODVertexAttribute> _attributes;
    std::unordered_map<uint32_t, uint32_t> _attribute_by_hash;
    std::vector<PODDataBlock> _data_blocks;
    uint32_t _face_index_type = 3;
    std::vector<uint8_t> _face_data;
};

}  // namespace pvr::assets
