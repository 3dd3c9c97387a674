// How every glTF accessor is read: a view checked against its buffer view and buffer before any
// byte is read, and the vertex streams and index buffers the renderer's meshes draw from. The
// file's numbers are not trusted: a stride, offset or count that reaches past its buffer, or a
// component type where floats are needed, refuses that accessor with one log line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace ae {

struct NyxaMesh;
struct VertexBuffer;

// glTF component type codes.
enum GltfComponentType : int {
    GLTF_BYTE = 5120,
    GLTF_UNSIGNED_BYTE = 5121,
    GLTF_SHORT = 5122,
    GLTF_UNSIGNED_SHORT = 5123,
    GLTF_UNSIGNED_INT = 5125,
    GLTF_FLOAT = 5126,
};

struct GltfAccessorView {
    // The stream name: an attribute's ("POSITION" ...), "morphTarget<k>", or what the caller reads.
    std::string name;
    uint32_t count = 0;
    // Per element: 1 (SCALAR) .. 16 (MAT4).
    uint32_t component_count = 0;
    int component_type = 0;
    bool normalized = false;
    // Bytes from one element to the next: the buffer view's "byteStride", or the element size.
    uint32_t byte_stride = 0;
    // Element 0; null for an accessor that was refused.
    const uint8_t* data = nullptr;

    explicit operator bool() const { return data != nullptr; }
    uint32_t component_size() const;
    uint32_t element_size() const { return component_size() * component_count; }
    bool is_float() const { return component_type == GLTF_FLOAT; }
    // Component c of element i as the shader sees it: normalized integers scaled to 0..1 (-1..1).
    float read_float(uint32_t i, uint32_t c) const;
    // Component c of element i as an integer (floats truncated).
    uint32_t read_uint(uint32_t i, uint32_t c) const;
};

// The checked view of accessor `accessor` under `name`; an empty view (and a log line naming the
// stream) for a missing, sparse or malformed accessor or one whose elements reach past its view or
// buffer.
GltfAccessorView gltf_accessor_view(const tinygltf::Model& model, const std::string& name, int accessor);
// The same, also refused with a log line unless its elements are floats of `components` each.
GltfAccessorView gltf_float_view(const tinygltf::Model& model, const std::string& name, int accessor,
                                 uint32_t components);

// The vertex attribute slot of a stream name; the slot count (34) for names without one.
int gltf_attribute_slot(const std::string& name);
constexpr int k_gltf_no_slot = 34;

// One vertex stream of the view added to the mesh (static or dynamic). Types the device reads
// (floats, unsigned bytes, signed shorts) keep their bytes and "normalized" flag; the others become
// floats as the shader would have seen them. False, with a log line, for a stream without a slot,
// of more than four components, or when the device refuses it.
bool add_accessor_stream(const GltfAccessorView& view, NyxaMesh& mesh, bool dynamic);
// The same as a static buffer held by no mesh; null when refused.
std::shared_ptr<VertexBuffer> make_accessor_vertex_buffer(const GltfAccessorView& view);
// The mesh's index buffer: 32-bit from 5125, 16-bit from 5123 and from 5121 (widened). False, with
// a log line, for other types, more than one component, or an index not below `vertex_count`.
bool set_accessor_indices(const GltfAccessorView& view, NyxaMesh& mesh, uint32_t vertex_count);
// The indices widened to 32 bits; empty for a refused view.
std::vector<uint32_t> read_accessor_indices(const GltfAccessorView& view);

}  // namespace ae
