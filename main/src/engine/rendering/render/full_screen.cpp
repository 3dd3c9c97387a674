/*
 * Builds one triangle that covers a whole view, with texture coordinates set for the device's
 * vertical origin and an optional half-texel shift, and submits it with a given program. The
 * vertex layout is built once on first use and shared by every call.
 */
#include "engine/rendering/render/full_screen.h"

#include <cstring>

namespace ae {

namespace {

// Three floats of position and two of texture coordinate, five per vertex, matching the 15 floats
// copied below.
const gfx::VertexLayout& full_screen_layout() {
    static const gfx::VertexLayout layout = [] {
        gfx::VertexLayout made;
        made.begin()
            .add(gfx::Attrib::Position, 3, gfx::AttribType::Float)
            .add(gfx::Attrib::TexCoord0, 2, gfx::AttribType::Float)
            .end();
        return made;
    }();
    return layout;
}

}  // namespace

const float* full_screen_projection() {
    static const float projection[16] = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -0.02f, 0, -1, 1, -1, 1};
    return projection;
}

bool full_screen_triangle(gfx::TransientVertexBuffer* out, bool origin_bottom_left, float width, float height,
                          float half_texel) {
    if (!out) return false;
    const gfx::VertexLayout& layout = full_screen_layout();
    // Checking first leaves `out` empty rather than half-allocated when transient space is short.
    if (gfx::get_avail_transient_vertex_buffer(3, layout) < 3) {
        *out = gfx::TransientVertexBuffer();
        return false;
    }
    gfx::alloc_transient_vertex_buffer(out, 3, layout);
    if (out->size == 0) return false;
    // No shift without a texel to shift by (and no division by a zero size).
    const float du = half_texel != 0.0f && width != 0.0f ? half_texel / width : 0.0f;
    const float dv = half_texel != 0.0f && height != 0.0f ? half_texel / height : 0.0f;
    // v is linear in y, so the view's bottom edge (y = 1) reads dv + 1 with a top origin and dv
    // with a bottom-left one.
    const float v_top = origin_bottom_left ? dv + 1.0f : dv;
    const float v_far = origin_bottom_left ? dv - 1.0f : dv + 2.0f;
    // Through the projection, x' = 2x - 1 and y' = 1 - 2y, so these corners land at clip (-3, 1),
    // (1, 1) and (1, -3), a triangle whose legs run past the view on both sides.
    const float vertices[15] = {
        -1, 0, 0, du - 1.0f, v_top,  //
        1,  0, 0, du + 1.0f, v_top,  //
        1,  2, 0, du + 1.0f, v_far,
    };
    std::memcpy(out->data, vertices, sizeof(vertices));
    return true;
}

}  // namespace ae

namespace ae {

bool submit_full_screen(gfx::ViewId view, gfx::ProgramHandle program, uint64_t state, float width, float height) {
    if (!gfx::is_valid(program)) return false;
    gfx::TransientVertexBuffer triangle;
    if (!full_screen_triangle(&triangle, gfx::get_caps()->origin_bottom_left, width, height)) return false;
    gfx::set_vertex_buffer(0, &triangle);
    gfx::set_state(state);
    gfx::submit(view, program);
    return true;
}

}  // namespace ae
