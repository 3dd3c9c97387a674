/*
 * Builds the mesh a primitive hands out, borrowing the primitive's arrays, with the stride taken
 * from the vertex format table.
 */
#include "engine/resource/primitive_base.h"

#include "engine/resource/vertex_format.h"

namespace ae {

void PrimitiveBase::make_mesh(PrimitiveKind kind, const char* name, void* vertices, int vertex_count,
                              int vertex_format, void* indices, int index_count, int draw_mode) {
    _kind = kind;
    // Replaces any earlier mesh; a holder of the old pointer keeps that mesh.
    _mesh = std::make_shared<Mesh>(name);
    // For VERTEX_P_N_T the stride is 32 bytes.
    _mesh->set_data(name, vertices, vertex_count, get_vertex_stride(vertex_format), indices, index_count,
                    vertex_format, draw_mode, k_gl_static_draw, k_gl_static_draw, 0, false);
}

}  // namespace ae
