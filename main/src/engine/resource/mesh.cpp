/*
 * Holds the CPU side of a mesh: its description, the component count of each attribute, and any
 * arrays it copied itself. set_data checks sizes, fills the description, makes malloc'd copies
 * when asked and only then frees the copies from before. The destructor first deletes the GL
 * buffer names, then the owned arrays.
 */
#include "engine/resource/mesh.h"

#include <cstdlib>
#include <cstring>

#include "engine/log/log.h"

namespace ae {

namespace {

// Only the flag value 1 means 4-byte indices; every other value, 2 for instance, means 2 bytes.
uint64_t index_bytes(int wide_indices) { return wide_indices == 1 ? 4 : 2; }

// Returns null for a null source or a zero size. A failed allocation also gives null, so a copied
// array can be null while its count is not zero.
void* copy_array(const void* source, uint64_t bytes) {
    if (!source || bytes == 0) return nullptr;
    void* copy = std::malloc(bytes);
    if (copy) std::memcpy(copy, source, bytes);
    return copy;
}

}  // namespace

Mesh::Mesh(const std::string& name) : _name(name) { _reset_attribute_components(); }

Mesh::~Mesh() {
    destroy_buffers();
    _free_owned_data();
}

bool Mesh::set_data(const std::string& name, void* vertices, int vertex_count, int vertex_stride, void* indices,
                    int index_count, int vertex_format, int draw_mode, int vertex_usage, int index_usage,
                    int wide_indices, bool copy) {
    // The check comes before any field is written, which is why a refused call leaves the mesh as
    // it was.
    if (vertex_count < 0 || vertex_stride < 0 || index_count < 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "mesh %s: negative size (vertices %d, stride %d, indices %d)\n",
               name.c_str(), vertex_count, vertex_stride, index_count);
        return false;
    }
    _name = name;
    _desc.vertex_count = static_cast<uint32_t>(vertex_count);
    _desc.index_count = static_cast<uint32_t>(index_count);
    _desc.vertex_stride = static_cast<uint64_t>(vertex_stride);
    _desc.vertex_format = static_cast<uint32_t>(vertex_format);
    _desc.draw_mode = static_cast<uint32_t>(draw_mode);
    _desc.wide_indices = static_cast<uint32_t>(wide_indices);
    _desc.vertex_usage = static_cast<uint32_t>(vertex_usage);
    _desc.index_usage = static_cast<uint32_t>(index_usage);
    // Copies are made before the old ones are freed, so a mesh can be re-set from its own arrays.
    void* new_vertices = vertices;
    void* new_indices = indices;
    if (copy) {
        // The product is 64-bit because the stride is 64-bit; for example, 24 vertices at a stride
        // of 32 give 768 bytes.
        new_vertices = copy_array(vertices, _desc.vertex_count * _desc.vertex_stride);
        // Any non-zero flag sizes the copy as 32-bit so that it never falls short of a wide array.
        new_indices = copy_array(indices, uint64_t{_desc.index_count} * (wide_indices != 0 ? 4u : 2u));
    }
    // The free is governed by the previous _owns_data, so only arrays this mesh copied earlier are
    // freed; borrowed arrays are left to their owner.
    _free_owned_data();
    _owns_data = copy;
    _desc.vertices = new_vertices;
    _desc.indices = new_indices;
    // This follows the flag exactly (4 only for 1), unlike the copy size above.
    _desc.index_size = index_bytes(wide_indices);
    _reset_attribute_components();
    return true;
}

void Mesh::_reset_attribute_components() {
    for (int i = 0; i < k_vertex_attribute_count; ++i) {
        // The index is always in range, so the info is never null; the counts are the table
        // defaults, for example 3 for position and 2 for texcoord.
        _attribute_components[i] = get_vertex_attribute_info(i)->components;
    }
}

void Mesh::_free_owned_data() {
    if (!_owns_data) return;
    std::free(_desc.vertices);
    std::free(_desc.indices);
    // The pointers are nulled because _owns_data stays set, so a later call, such as the
    // destructor's, frees nothing twice.
    _desc.vertices = nullptr;
    _desc.indices = nullptr;
}

}  // namespace ae
