// A 3D colour table stored as a 2D image of square tiles: tile k (row-major) holds blue level k, and
// inside a tile x indexes red and y green. The lookup filter, the split-screen tiles and the skin
// merge pass's whitening all read tables of this layout, so the cube edge and the GLSL lookup live
// here once.
#pragma once

#include <string>

namespace ae {

// The cube edge of a table image `width` pixels wide: width / cbrt(width) rounded half away from
// zero (512 gives 64, 64 gives 16). Only for widths of at least 1.
float lut_dimension(float width);

// Largest side of a table uploaded as raw pixels: the "texture_width" and "texture_height" the app
// or a case gives for it refuse more (4096 x 4096 holds a cube of edge 256, every 8-bit level).
constexpr float k_max_lut_side = 4096.0f;

// GLSL of `vec3 lut_lookup(sampler2D table, vec3 c, float width, float height, float dimension)`:
// the table's colour for c, mixing the two tiles around c.b's level.
const std::string& lut_lookup_glsl();

}  // namespace ae
