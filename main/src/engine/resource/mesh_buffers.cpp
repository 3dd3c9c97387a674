// The GL half of the mesh: its two buffer names.
#include <GLES3/gl3.h>

#include "engine/log/log.h"
#include "engine/resource/mesh.h"

namespace ae {

// Delegates to the name constructor for the defaults, then makes names, so a GL context must be
// current.
Mesh::Mesh() : Mesh(std::string()) { create_buffers(); }

Mesh::Mesh(const std::string& name, int vertex_format, int draw_mode, int vertex_usage, int index_usage)
    : Mesh(name) {
    // Only layout and usage are set; the arrays stay null and both counts stay 0.
    _desc.vertex_format = static_cast<uint32_t>(vertex_format);
    _desc.draw_mode = static_cast<uint32_t>(draw_mode);
    _desc.vertex_usage = static_cast<uint32_t>(vertex_usage);
    _desc.index_usage = static_cast<uint32_t>(index_usage);
    create_buffers();
}

Mesh::Mesh(const std::string& name, void* vertices, int vertex_count, int vertex_stride, void* indices,
           int index_count, int vertex_format, int draw_mode, int vertex_usage, int index_usage, int wide_indices)
    : Mesh(name) {
    // Borrows the arrays. If set_data refuses a negative size, the description keeps its defaults
    // and the buffer names are still made.
    set_data(name, vertices, vertex_count, vertex_stride, indices, index_count, vertex_format, draw_mode,
             vertex_usage, index_usage, wide_indices, false);
    create_buffers();
}

// Only names are generated here; no storage exists until the uploader sends data.
void Mesh::create_buffers() {
    glGenBuffers(1, &_desc.vertex_buffer);
    glGenBuffers(1, &_desc.index_buffer);
    _buffers_created = true;
}

void Mesh::ensure_buffers() {
    if (_buffers_created) return;
    create_buffers();
    // Fresh names hold no data, so the flags are cleared to make the uploader send both arrays
    // again.
    _desc.vertex_data_uploaded = false;
    _desc.index_data_uploaded = false;
}

void Mesh::destroy_buffers() {
    if (!_buffers_created) return;
    print_log(LEVEL_INFO, MODULE_DEFAULT, "glissue MeshRenderData::destroy_buffers");
    glDeleteBuffers(1, &_desc.vertex_buffer);
    glDeleteBuffers(1, &_desc.index_buffer);
    // 0 is GL's "no buffer" name, so a destroyed mesh never holds a deleted name.
    _desc.vertex_buffer = 0;
    _desc.index_buffer = 0;
    _buffers_created = false;
}

}  // namespace ae
