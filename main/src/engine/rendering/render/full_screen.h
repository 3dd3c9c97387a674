// What every copy and post-process pass draws with: a projection of the unit square (x 0 to 1 left
// to right, y 0 to 1 top to bottom, depth 0 to 100) and one triangle that covers it.
#pragma once

#include "engine/rendering/gfx/gfx.h"

namespace ae {

// Column-major 4×4.
const float* full_screen_projection();
// Three transient vertices (position, texture coordinate 0) over the whole view, texture
// coordinates 0 to 1 across it; v is 0 at the top, or 1 at the top when the device's origin is
// bottom-left. `half_texel` shifts them by that much of a texel of a `width` × `height` texture.
// False, with `out` empty, when the frame's transient memory is used up: the pass is skipped.
bool full_screen_triangle(gfx::TransientVertexBuffer* out, bool origin_bottom_left, float width, float height,
                          float half_texel = 0.0f);
// The covering triangle, sized for a `width` × `height` texture, drawn on `view` with `program`
// and `state`; the textures and uniforms set before go with it. False, drawing nothing, when the
// program is invalid or no transient memory is left.
bool submit_full_screen(gfx::ViewId view, gfx::ProgramHandle program, uint64_t state, float width, float height);

}  // namespace ae
