// The engine's ready-made shapes, usable by scenes without any model file. Each primitive owns its
// vertex and index arrays and a mesh that points at them without copying, so the arrays live
// exactly as long as the primitive and a primitive never moves once built.
#pragma once

#include <memory>

#include "engine/resource/mesh.h"

namespace ae {

// Also the index of each shape in the built-in set.
enum PrimitiveKind : int {
    PRIMITIVE_LINE = 0,
    PRIMITIVE_CUBE = 1,
    PRIMITIVE_QUAD = 2,
    PRIMITIVE_SPHERE = 3,
    PRIMITIVE_SKYBOX = 4,
    PRIMITIVE_CANVAS = 5,
    PRIMITIVE_NONE = 6,
};
constexpr int k_primitive_kind_count = 6;

constexpr int k_gl_lines = 0x0001;
constexpr int k_gl_triangles = 0x0004;

class PrimitiveBase {
public:
    PrimitiveBase() = default;
    virtual ~PrimitiveBase() = default;
    PrimitiveBase(const PrimitiveBase&) = delete;
    PrimitiveBase& operator=(const PrimitiveBase&) = delete;

    // Empty until the shape is built.
    virtual std::shared_ptr<Mesh> get_mesh() const { return _mesh; }
    PrimitiveKind get_kind() const { return _kind; }

protected:
    // A mesh borrowing the arrays, 16-bit indices, static buffers.
    void make_mesh(PrimitiveKind kind, const char* name, void* vertices, int vertex_count, int vertex_format,
                   void* indices, int index_count, int draw_mode);
    void release_mesh() { _mesh.reset(); }

private:
    PrimitiveKind _kind = PRIMITIVE_NONE;
    std::shared_ptr<Mesh> _mesh;
};

}  // namespace ae
