/*
 * Maps the blend codes of scripts to GL factors, and saves and restores the GL blend and culling
 * state. This is done either by direct calls or through guards, whose constructors save the state
 * and whose destructors put it back. Every call queries or changes the current GL context.
 */
#include "engine/filter_framework/blend_state.h"

#include <GLES2/gl2.h>

namespace ae {

namespace {

// Blend factor codes of scripts and the platform; any other code is GL_ZERO.
constexpr unsigned kBlendFactors[] = {
    GL_ZERO,
    GL_ONE,                  // 1
    GL_SRC_COLOR,            // 2
    GL_DST_COLOR,            // 3
    GL_ONE_MINUS_SRC_COLOR,  // 4
    GL_ONE_MINUS_DST_COLOR,  // 5
    GL_SRC_ALPHA,            // 6
    GL_ONE_MINUS_SRC_ALPHA,  // 7
    GL_DST_ALPHA,            // 8
    GL_ONE_MINUS_DST_ALPHA,  // 9
    GL_SRC_ALPHA_SATURATE,   // 10
};

}  // namespace

// Codes outside 1 to 10, and 0 itself, give GL_ZERO; for example, code 7 gives
// GL_ONE_MINUS_SRC_ALPHA.
unsigned get_factor_enum(int code) {
    if (code < 1 || code > 10) return GL_ZERO;
    return kBlendFactors[code];
}

void save_blend_state(BlendFunction& out) {
    GLboolean enabled = GL_FALSE;
    glGetBooleanv(GL_BLEND, &enabled);
    out.enable = enabled == GL_TRUE;
    // With blending off, the four factor fields keep whatever out already held; set_blend_state
    // does not read them in that case.
    if (!out.enable) return;
    GLint factor = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &factor);
    out.src_rgb = static_cast<unsigned>(factor);
    glGetIntegerv(GL_BLEND_DST_RGB, &factor);
    out.dst_rgb = static_cast<unsigned>(factor);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &factor);
    out.src_alpha = static_cast<unsigned>(factor);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &factor);
    out.dst_alpha = static_cast<unsigned>(factor);
}

void set_blend_state(const BlendFunction& in) {
    // Only the enable flag changes; the context's stored factors stay as they were.
    if (!in.enable) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(in.src_rgb, in.dst_rgb, in.src_alpha, in.dst_alpha);
}

BlendStateGuard::BlendStateGuard() { save_blend_state(_saved); }

BlendStateGuard::~BlendStateGuard() { set_blend_state(_saved); }

// The enabled flag and the cull mode are both read before culling is turned off, so the destructor
// can put back exactly what was found.
CullingOffGuard::CullingOffGuard() : _was_enabled(glIsEnabled(GL_CULL_FACE) == GL_TRUE) {
    glGetIntegerv(GL_CULL_FACE_MODE, &_mode);
    glDisable(GL_CULL_FACE);
}

CullingOffGuard::~CullingOffGuard() {
    // Found off, there is nothing to put back: the guarded draws only ever turn culling off.
    if (!_was_enabled) return;
    glEnable(GL_CULL_FACE);
    glCullFace(static_cast<GLenum>(_mode));
}

}  // namespace ae
