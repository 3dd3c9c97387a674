#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_grid.h"

namespace ae {

FaceShapingGrid build_face_shaping_grid() {
    constexpr int kSide = 51;
    FaceShapingGrid grid;
    grid.positions.reserve(kSide * kSide * 2);
    grid.tex_coords.reserve(kSide * kSide * 2);
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            grid.positions.insert(grid.positions.end(), {-1.0f + 0.04f * j, 1.0f - 0.04f * i});
            grid.tex_coords.insert(grid.tex_coords.end(), {0.02f * j, 1.0f - 0.02f * i});
        }
    }
    grid.indices.reserve((kSide - 1) * kSide * 2);
    for (int band = 0; band < kSide - 1; ++band) {
        const int upper = kSide * band;
        const int lower = kSide * (band + 1);
        // Odd bands run right to left with the rows swapped, which keeps the winding of the band's
        // first triangle even and every triangle counter-clockwise.
        for (int step = 0; step < kSide; ++step) {
            const bool forward = band % 2 == 0;
            const int k = forward ? step : kSide - 1 - step;
            grid.indices.push_back(static_cast<uint16_t>(forward ? upper + k : lower + k));
            grid.indices.push_back(static_cast<uint16_t>(forward ? lower + k : upper + k));
        }
    }
    return grid;
}

}  // namespace ae
