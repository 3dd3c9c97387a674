// One piece of geometry as the render paths see it: where its interleaved vertices and its indices
// live, how many there are, their layout and how to draw them. The arrays are borrowed unless the
// mesh copied them: the built-in primitives point meshes at arrays they keep themselves.
#pragma once

#include <cstdint>
#include <string>

#include "engine/resource/vertex_format.h"

namespace ae {

constexpr uint32_t k_gl_static_draw = 35044;

// Read as one unit by the render paths.
struct MeshBufferDesc {
    uint32_t vertex_buffer = 0;
    uint32_t index_buffer = 0;
    uint32_t vertex_count = 0;
    uint32_t index_count = 0;  // 0: drawn without indices
    uint64_t vertex_stride = 0;
    uint64_t index_size = 0;   // bytes per index, 4 or 2
    uint32_t vertex_usage = k_gl_static_draw;
    uint32_t index_usage = k_gl_static_draw;
    bool vertex_data_uploaded = false;
    bool index_data_uploaded = false;
    uint32_t draw_mode = 0;
    uint32_t vertex_format = VERTEX_P;
    uint32_t wide_indices = 0;  // 1: 32-bit indices, otherwise 16-bit
    void* vertices = nullptr;
    void* indices = nullptr;
};

// Constructors that make buffer names, and every buffer operation, call GL: they run on a thread
// whose context is current, as does the destruction of a mesh that has buffers.
class Mesh {
public:
    // Unnamed, with both buffer names made.
    Mesh();
    // No buffer names until create_buffers or ensure_buffers.
    explicit Mesh(const std::string& name);
    Mesh(const std::string& name, int vertex_format, int draw_mode, int vertex_usage, int index_usage);
    // Borrows the arrays and makes both buffer names; 32-bit indices when `wide_indices` is 1.
    Mesh(const std::string& name, void* vertices, int vertex_count, int vertex_stride, void* indices,
         int index_count, int vertex_format, int draw_mode, int vertex_usage, int index_usage, int wide_indices);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    virtual ~Mesh();
    virtual Mesh* get_render_data() { return this; }

    // Replaces the description. With `copy` the mesh keeps its own copies of the arrays (a null
    // array stays null); without, it borrows them. Copies it made before are freed either way; the
    // uploaded flags are kept. Refused (false, with a log line, mesh unchanged) for a negative count
    // or stride, which would size a copy from garbage.
    bool set_data(const std::string& name, void* vertices, int vertex_count, int vertex_stride, void* indices,
                  int index_count, int vertex_format, int draw_mode, int vertex_usage, int index_usage,
                  int wide_indices, bool copy);

    // Makes both names anew (the old ones, if any, are not deleted: call destroy_buffers first).
    void create_buffers();
    // Makes the names when there are none, for example after the context was lost; the data then
    // have to be uploaded again.
    void ensure_buffers();
    void destroy_buffers();

    const std::string& get_name() const { return _name; }
    const MeshBufferDesc& get_buffer_desc() const { return _desc; }
    // The render system's uploader records there what it has sent.
    MeshBufferDesc& get_buffer_desc() { return _desc; }
    const uint16_t* get_attribute_components() const { return _attribute_components; }
    bool has_buffers() const { return _buffers_created; }
    bool owns_data() const { return _owns_data; }

private:
    void _reset_attribute_components();
    void _free_owned_data();

    std::string _name;
    MeshBufferDesc _desc;
    uint16_t _attribute_components[k_vertex_attribute_count] = {};
    bool _buffers_created = false;
    bool _owns_data = false;
};

}  // namespace ae
