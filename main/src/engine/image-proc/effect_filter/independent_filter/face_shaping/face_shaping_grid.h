// The 51 x 51 vertex grid the face shaping filter draws through: clip-space positions, texture
// coordinates and one triangle strip over all 50 bands. Row 0 is the top of clip space (v = 1).
// The strip turns back at the end of each band so that every grid triangle stays counter-clockwise;
// triangles the warp folds over then turn clockwise and back-face culling drops them.
#pragma once

#include <cstdint>
#include <vector>

namespace ae {

struct FaceShapingGrid {
    std::vector<float> positions;           // 51 * 51 (x, y)
    std::vector<float> tex_coords;          // 51 * 51 (u, v)
    std::vector<uint16_t> indices;          // 5100, one strip
};

FaceShapingGrid build_face_shaping_grid();

}  // namespace ae
