/*
 * Builds the fixed shapes by copying constant tables (for the cube, by expanding a per-face table)
 * into arrays each object owns, then pointing a mesh at them. Textured shapes use eight floats per
 * vertex: position, normal and texcoord, matching VERTEX_P_N_T. The line and the skybox hold
 * positions only. The quad and the canvas share two triangles, 0-1-2 and 0-2-3. The mesh is made
 * last, once the arrays are filled, and the base class's deleted copy keeps the arrays at fixed
 * addresses.
 */
#include "engine/resource/primitive_shapes.h"

#include <cstddef>

namespace ae {

namespace {

// One cube face: its outward normal and its four corners.
struct Face {
    float normal[3];
    float corners[4][3];
};

// Corners of each face in the order the texture coordinates follow.
constexpr Face k_cube_faces[6] = {
    {{0, 0, 1}, {{-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}},
    {{1, 0, 0}, {{0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}}},
    {{0, 0, -1}, {{0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}}},
    {{-1, 0, 0}, {{-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}}},
    {{0, 1, 0}, {{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}}},
    {{0, -1, 0}, {{-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}}},
};
// Indexed by corner; for example, corner 0 gets (0, 0) and corner 2 gets (1, 1).
constexpr float k_face_texcoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Each row is position, normal (0, 1, 0), texcoord; the edge at z = +0.5 gets v = 1.
constexpr float k_quad_vertices[4 * 8] = {
    -0.5f, 0, 0.5f,  0, 1, 0, 0, 1,  //
    0.5f,  0, 0.5f,  0, 1, 0, 1, 1,  //
    0.5f,  0, -0.5f, 0, 1, 0, 1, 0,  //
    -0.5f, 0, -0.5f, 0, 1, 0, 0, 0,
};
// The top edge, y = 0.5, gets v = 0, so image rows run from the top down.
constexpr float k_canvas_vertices[4 * 8] = {
    -0.5f, 0.5f,  0, 0, 0, 1, 0, 0,  //
    0.5f,  0.5f,  0, 0, 0, 1, 1, 0,  //
    0.5f,  -0.5f, 0, 0, 0, 1, 1, 1,  //
    -0.5f, -0.5f, 0, 0, 0, 1, 0, 1,
};
constexpr uint16_t k_square_indices[6] = {0, 1, 2, 0, 2, 3};

// Each row is one face: two triangles, six positions of three floats.
constexpr float k_skybox_vertices[36 * 3] = {
    -1, 1,  -1, -1, -1, -1, 1,  -1, -1, 1,  -1, -1, 1,  1,  -1, -1, 1,  -1,  // z = -1
    -1, -1, 1,  -1, -1, -1, -1, 1,  -1, -1, 1,  -1, -1, 1,  1,  -1, -1, 1,   // x = -1
    1,  -1, -1, 1,  -1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  -1, 1,  -1, -1,  // x = 1
    -1, -1, 1,  -1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  -1, 1,  -1, -1, 1,   // z = 1
    -1, 1,  -1, 1,  1,  -1, 1,  1,  1,  1,  1,  1,  -1, 1,  1,  -1, 1,  -1,  // y = 1
    -1, -1, -1, -1, -1, 1,  1,  -1, -1, 1,  -1, -1, -1, -1, 1,  1,  -1, 1,   // y = -1
};

// N is deduced from both arrays, so a table whose length differs from the member array fails to
// compile.
template <size_t N, class T>
void copy_table(std::array<T, N>& into, const T (&table)[N]) {
    for (size_t i = 0; i < N; ++i) into[i] = table[i];
}

}  // namespace

Line::Line() : _vertices{{0, 0, 0, 1, 0, 0}} {
    // An index count of 0 makes the mesh draw its 2 vertices without indices.
    make_mesh(PRIMITIVE_LINE, "BUILTIN_line", _vertices.data(), 2, VERTEX_P, _indices.data(), 0, k_gl_lines);
}

Cube::Cube() {
    for (int f = 0; f < 6; ++f) {
        const Face& face = k_cube_faces[f];
        for (int c = 0; c < 4; ++c) {
            // Vertex f * 4 + c starts at float (f * 4 + c) * 8; for example, face 1, corner 2
            // starts at float 48.
            float* vertex = &_vertices[size_t(f * 4 + c) * 8];
            for (int k = 0; k < 3; ++k) {
                vertex[k] = face.corners[c][k];
                vertex[3 + k] = face.normal[k];
            }
            vertex[6] = k_face_texcoords[c][0];
            vertex[7] = k_face_texcoords[c][1];
        }
        // For example, face 5 starts at vertex 20 and writes 20, 21, 22, 20, 22, 23 into index
        // slots 30 to 35.
        const uint16_t first = uint16_t(f * 4);
        const uint16_t face_indices[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                          first, uint16_t(first + 2), uint16_t(first + 3)};
        for (int i = 0; i < 6; ++i) _indices[size_t(f * 6 + i)] = face_indices[i];
    }
    // 6 faces x 4 vertices = 24 vertices, and 6 faces x 6 indices = 36 indices.
    make_mesh(PRIMITIVE_CUBE, "BUILTIN_cube", _vertices.data(), 24, VERTEX_P_N_T, _indices.data(), 36,
              k_gl_triangles);
}

Quad::Quad() {
    copy_table(_vertices, k_quad_vertices);
    copy_table(_indices, k_square_indices);
    make_mesh(PRIMITIVE_QUAD, "BUILTIN_plane", _vertices.data(), 4, VERTEX_P_N_T, _indices.data(), 6,
              k_gl_triangles);
}

Canvas::Canvas() {
    copy_table(_vertices, k_canvas_vertices);
    copy_table(_indices, k_square_indices);
    // Shares the quad's mesh name; the two differ in kind and in vertices.
    make_mesh(PRIMITIVE_CANVAS, "BUILTIN_plane", _vertices.data(), 4, VERTEX_P_N_T, _indices.data(), 6,
              k_gl_triangles);
}

Skybox::Skybox() {
    copy_table(_vertices, k_skybox_vertices);
    // No index array: null with count 0, drawn straight from the 36 vertices.
    make_mesh(PRIMITIVE_SKYBOX, "BUILTIN_skybox", _vertices.data(), 36, VERTEX_P, nullptr, 0, k_gl_triangles);
}

}  // namespace ae
