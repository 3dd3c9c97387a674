#include "engine/filter_framework/rotation_mode.h"

namespace ae {

namespace {

// Views and surfaces show textures whose first row is the image's top, hence the vertical flip
// of row 0 against the filter table below.
constexpr float kVertexCoordinates[kRotationModeCount][8] = {
    {-1, -1, 1, -1, -1, 1, 1, 1},  {1, -1, 1, 1, -1, -1, -1, 1}, {-1, 1, -1, -1, 1, 1, 1, -1},
    {-1, 1, 1, 1, -1, -1, 1, -1},  {1, -1, -1, -1, 1, 1, -1, 1}, {-1, -1, -1, 1, 1, -1, 1, 1},
    {1, 1, 1, -1, -1, 1, -1, -1},  {1, 1, -1, 1, 1, -1, -1, -1},
};

constexpr float kTextureCoordinates[kRotationModeCount][8] = {
    {0, 1, 1, 1, 0, 0, 1, 0}, {0, 0, 0, 1, 1, 0, 1, 1}, {1, 1, 1, 0, 0, 1, 0, 0},
    {0, 0, 1, 0, 0, 1, 1, 1}, {1, 1, 0, 1, 1, 0, 0, 0}, {1, 0, 1, 1, 0, 0, 0, 1},
    {0, 1, 0, 0, 1, 1, 1, 0}, {1, 0, 0, 0, 1, 1, 0, 1},
};

// Row r for the corners (-1, -1), (1, -1), (-1, 1), (1, 1): 0 unchanged, 1 and 2 quarter turns,
// 3 vertical flip, 4 horizontal flip, 5 and 6 axes exchanged with a mirror, 7 half turn.
constexpr float kFilterTextureCoordinates[kRotationModeCount * 8] = {
    0, 0, 1, 0, 0, 1, 1, 1,  // 0
    1, 0, 1, 1, 0, 0, 0, 1,  // 1
    0, 1, 0, 0, 1, 1, 1, 0,  // 2
    0, 1, 1, 1, 0, 0, 1, 0,  // 3
    1, 0, 0, 0, 1, 1, 0, 1,  // 4
    0, 0, 0, 1, 1, 0, 1, 1,  // 5
    1, 1, 1, 0, 0, 1, 0, 0,  // 6
    1, 1, 0, 1, 1, 0, 0, 0,  // 7
};
static_assert(sizeof(kFilterTextureCoordinates) == kFilterTextureCoordinateTableBytes);

constexpr float kQuadPositions[8] = {-1, -1, 1, -1, -1, 1, 1, 1};

}  // namespace

bool rotation_swaps_size(RotationMode mode) {
    return mode == ROTATION_QUARTER || mode == ROTATION_QUARTER_BACK || mode == ROTATION_TRANSPOSE ||
           mode == ROTATION_TRANSVERSE;
}

int rotation_row(RotationMode mode) {
    const int code = static_cast<int>(mode);
    return code >= 0 && code < kRotationModeCount ? code : 0;
}

const float* rotation_vertex_coordinates(RotationMode mode) { return kVertexCoordinates[rotation_row(mode)]; }

const float* rotation_texture_coordinates(RotationMode mode) { return kTextureCoordinates[rotation_row(mode)]; }

const float* filter_texture_coordinate_table() { return kFilterTextureCoordinates; }

const float* filter_quad_positions() { return kQuadPositions; }

}  // namespace ae
