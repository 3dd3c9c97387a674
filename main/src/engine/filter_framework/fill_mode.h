// How an output fits a texture of another aspect ratio.
#pragma once

namespace ae {

enum FillMode : int {
    // The quad scale is never recomputed: a new view draws at (1, 1) and keeps the last scale.
    FILL_MODE_KEEP = 0,
    // The whole texture is visible; the uncovered bands show the clear colour.
    FILL_MODE_FIT = 1,
    // The whole output is covered; the texture overflows in one direction and is cut.
    FILL_MODE_FILL = 2,
};

struct FillScale {
    float x = 1.0f;
    float y = 1.0f;
};

// Scale of the unit quad in device coordinates that fits a texture of the given size (already
// turned to the output's orientation) into a view of the given size. Every mode other than fit
// and fill stretches: (1, 1).
FillScale fill_mode_scale(FillMode mode, int texture_width, int texture_height, int view_width, int view_height);

}  // namespace ae
