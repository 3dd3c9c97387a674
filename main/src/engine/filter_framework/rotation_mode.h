// The rotation code that travels with every texture of the frame graph, and the constant tables
// that turn a code into quad corners and texture coordinates.
#pragma once

namespace ae {

// How a texture must be turned or mirrored when it is drawn. Codes 1, 2, 5 and 6 exchange width
// and height. Values outside 0 to 7 may arrive from the platform side unchecked; every lookup
// below treats them as 0.
enum RotationMode : int {
    ROTATION_NONE = 0,
    ROTATION_QUARTER = 1,
    ROTATION_QUARTER_BACK = 2,
    ROTATION_FLIP_VERTICAL = 3,
    ROTATION_FLIP_HORIZONTAL = 4,
    ROTATION_TRANSPOSE = 5,
    ROTATION_TRANSVERSE = 6,
    ROTATION_HALF_TURN = 7,
};

constexpr int kRotationModeCount = 8;

// True for the codes that exchange width and height.
bool rotation_swaps_size(RotationMode mode);

// The row index for a code: the code itself in 0 to 7, else 0.
int rotation_row(RotationMode mode);

// Output drawing (views, surfaces, texture targets): four (x, y) positions in normalised device
// coordinates and the four (u, v) coordinates that go with them, in triangle-strip order.
const float* rotation_vertex_coordinates(RotationMode mode);
const float* rotation_texture_coordinates(RotationMode mode);

// Filters: eight rows of four (u, v) pairs for the quad corners (-1, -1), (1, -1), (-1, 1),
// (1, 1), uploaded once into a GL buffer; a rotation is a byte offset of 32 × row into it.
const float* filter_texture_coordinate_table();
constexpr int kFilterTextureCoordinateTableBytes = kRotationModeCount * 4 * 2 * sizeof(float);

// The four quad corners every filter draws, in triangle-strip order.
const float* filter_quad_positions();

}  // namespace ae
