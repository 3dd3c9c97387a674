/*
 * Builds and queries a mesh. Attributes are kept in insertion order with a hash index by semantic,
 * and data blocks are kept by position. Face indices are stored as raw bytes and read back at 16
 * or 32 bits, and the face count is derived whenever those bytes are set.
 */
#include "engine/rendering/pod/pod_mesh.h"

#include <cstring>

#include "engine/rendering/pod/pod_data_type.h"

namespace pvr::assets {

uint32_t PODMesh::add_data_block(std::vector<uint8_t> bytes, uint16_t stride) {
    _data_blocks.push_back(PODDataBlock{std::move(bytes), stride});
    return static_cast<uint32_t>(_data_blocks.size() - 1);
}

void PODMesh::set_data_block_stride(uint32_t index, uint16_t stride) {
    // Any missing blocks in between are added empty, with stride 0.
    if (index >= _data_blocks.size()) _data_blocks.resize(size_t(index) + 1);
    _data_blocks[index].stride = stride;
}

int32_t PODMesh::add_vertex_attribute(const HashedString& semantic, uint32_t data_type, uint8_t width, uint16_t offset,
                                      uint16_t data_block, bool replace) {
    const PODVertexAttribute attribute{semantic, data_type, offset, width, data_block};
    // Semantics are matched by hash only, so two names with the same hash count as one attribute.
    const auto found = _attribute_by_hash.find(semantic.hash());
    if (found != _attribute_by_hash.end()) {
        if (!replace) return -1;
        _attributes[found->second] = attribute;
        return static_cast<int32_t>(found->second);
    }
    _attribute_by_hash.emplace(semantic.hash(), static_cast<uint32_t>(_attributes.size()));
    _attributes.push_back(attribute);
    return static_cast<int32_t>(_attributes.size() - 1);
}

const PODVertexAttribute* PODMesh::find_vertex_attribute(const HashedString& semantic) const {
    const auto found = _attribute_by_hash.find(semantic.hash());
    return found == _attribute_by_hash.end() ? nullptr : &_attributes[found->second];
}

void PODMesh::set_faces(std::vector<uint8_t> bytes, uint32_t index_type) {
    _face_data = std::move(bytes);
    _face_index_type = index_type;
    // For example, 18 bytes of 16-bit indices make 9 indices and therefore 3 faces.
    num_faces = static_cast<uint32_t>(get_index_count() / 3);
}

size_t PODMesh::get_index_count() const {
    // Any type code other than 32-bit is read as 16-bit, and a trailing partial index is dropped.
    return _face_data.size() / (_face_index_type == k_type_unsigned_int ? 4 : 2);
}

uint32_t PODMesh::get_index(size_t i) const {
    if (_face_index_type == k_type_unsigned_int) {
        uint32_t value;
        // memcpy reads the index without assuming the bytes are aligned; i must be below
        // get_index_count().
        std::memcpy(&value, _face_data.data() + i * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, _face_data.data() + i * 2, 2);
    return value;
}

uint32_t PODMesh::get_batch_face_count(uint32_t batch) const {
    const uint32_t batches = static_cast<uint32_t>(bone_batch_bone_counts.size() & 0xffff);
    // With no batches, the whole mesh is batch 0.
    if (batches == 0) return batch == 0 ? num_faces : 0;
    // Offsets are checked against the counts when the model is read; a hand-built mesh with a
    // shorter list has no faces in the batches it does not place.
    if (batch >= batches || batch >= bone_batch_offsets.size()) return 0;
    // Offsets {0, 40, 90} with 100 faces give batch 1 its 50 faces and batch 2 its last 10.
    const uint32_t end = batch + 1 < batches && batch + 1 < bone_batch_offsets.size() ? bone_batch_offsets[batch + 1]
                                                                                      : num_faces;
    return end - bone_batch_offsets[batch];
}

}  // namespace pvr::assets
